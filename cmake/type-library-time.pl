#!/usr/bin/perl
# type-library-time.pl <file.tlb>
#
# widl records the time it ran in a type library twice: as a number in the library's custom data
# and in the text "Created by WIDL version ... at <time>" beside it, so two builds of one IDL
# differ. This sets both to the start of 1970 (UTC), in place and at the same size; a library
# without them is left as it is.
use strict;
use warnings;

my ($path) = @ARGV;
die "usage: $0 <file.tlb>\n" unless defined $path;
open my $in, '<:raw', $path or die "$path: $!\n";
my $data = do { local $/; <$in> };
close $in;

# ctime's fixed-width form, as widl writes it: "Fri Dec 25 11:05:20 2026".
my $day = qr/(?:Sun|Mon|Tue|Wed|Thu|Fri|Sat)/;
my $stamp = qr/(Created by WIDL version [^\0\n]* at )($day [A-Z][a-z]{2} [ \d]\d \d\d:\d\d:\d\d \d{4})/;
my $changed = 0;
while ($data =~ /$stamp/g) {
    my ($text_at, $written) = ($-[2], $2);
    # The number is a VT_UI4 custom value (type 0x13) whose local time reads as the text.
    my $number_at;
    pos($data) = 0;
    while ($data =~ /\x13\x00(....)/gs) {
        my $at = $-[1];
        if (scalar(localtime(unpack 'V', $1)) eq $written) {
            $number_at = $at;
            last;
        }
    }
    die "$path: the build time's number is not found\n" unless defined $number_at;
    substr($data, $number_at, 4) = pack 'V', 0;
    substr($data, $text_at, length $written) = scalar gmtime 0;
    $changed = 1;
    pos($data) = $text_at + length $written;
}
exit 0 unless $changed;
open my $out, '>:raw', $path or die "$path: $!\n";
print $out $data;
close $out or die "$path: $!\n";
