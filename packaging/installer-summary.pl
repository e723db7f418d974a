#!/usr/bin/perl
# installer-summary.pl <package.msi> <unix time>
#
# The package builder gives every package a random package code and the time of the build in its
# summary information, so two builds of one source differ. This sets the creation and save times
# to the given time and the package code to one derived from the package's own bytes: the same
# package gets the same code, and any change of content gives another one, as the installer
# expects of package codes. The summary is a property set stored whole in the package file;
# its values are rewritten in place at their own size.
use strict;
use warnings;
use Digest::SHA qw(sha256);

my ($path, $time) = @ARGV;
die "usage: $0 <package.msi> <unix time>\n" unless defined $time && $time =~ /^\d+$/;

open my $in, '<:raw', $path or die "$path: $!\n";
my $data = do { local $/; <$in> };
close $in;

sub u32 { unpack 'V', substr($data, $_[0], 4) }

# The summary's property set: a 28-byte header, then the format identifier of its one section.
my $format_id = pack 'H*', 'e0859ff2f94f6810ab9108002b27b3d9';
my $at = index($data, $format_id);
die "$path: no summary information\n" if $at < 28 || index($data, $format_id, $at + 1) >= 0;
my $stream = $at - 28;
die "$path: unexpected summary layout\n" unless substr($data, $stream, 2) eq "\xFE\xFF";
my $section = $stream + u32($at + 16);
my %property;  # identifier -> offset of its typed value
for my $i (0 .. u32($section + 4) - 1) {
    $property{u32($section + 8 + 8 * $i)} = $section + u32($section + 12 + 8 * $i);
}

use constant { PID_REVNUMBER => 9, PID_LASTPRINTED => 11, PID_CREATE_DTM => 12, PID_LASTSAVE_DTM => 13,
               VT_LPSTR => 0x1E, VT_FILETIME => 0x40 };
# 100-nanosecond steps since 1601.
my $filetime = ($time + 11644473600) * 10000000;
for my $id (PID_LASTPRINTED, PID_CREATE_DTM, PID_LASTSAVE_DTM) {
    my $value = $property{$id} // next;
    die "$path: summary property $id is no time\n" unless u32($value) == VT_FILETIME;
    substr($data, $value + 4, 8) = pack('V', $filetime % 2**32) . pack('V', int($filetime / 2**32));
}

my $revision = $property{+PID_REVNUMBER} // die "$path: no package code\n";
die "$path: unexpected package code\n" unless u32($revision) == VT_LPSTR && u32($revision + 4) == 39;
my $code_at = $revision + 8;
substr($data, $code_at, 38) = '{' . ('0' x 36) . '}';
my @bytes = unpack 'C16', sha256($data);
$bytes[6] = ($bytes[6] & 0x0F) | 0x40;
$bytes[8] = ($bytes[8] & 0x3F) | 0x80;
my $hex = uc unpack 'H32', pack 'C16', @bytes;
my @groups = (substr($hex, 0, 8), substr($hex, 8, 4), substr($hex, 12, 4), substr($hex, 16, 4), substr($hex, 20));
substr($data, $code_at, 38) = '{' . join('-', @groups) . '}';

open my $out, '>:raw', $path or die "$path: $!\n";
print $out $data;
close $out or die "$path: $!\n";
