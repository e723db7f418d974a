#!/usr/bin/perl
# order-type-library.pl <in.tlb> <out.tlb>
#
# widl numbers the type descriptions of a library in the order it first meets them, and a
# member's parameter types count: an interface whose members return a later interface pulls that
# one ahead of its own class. The published order is each class right after its default
# interface, the classes in the order they are declared. This rewrites a compiled (MSFT) type
# library into that order; types that are no class's default interface keep their relative
# order after them.
#
# The type descriptions are fixed-size records in one segment, and every reference to one (from a
# parameter type, a class's interface list, an interface's base, a GUID or a name entry) is the
# record's offset in that segment, from which readers also derive its index. So the records are
# moved and every such offset is rewritten; nothing else in the file changes.
use strict;
use warnings;

my ($input, $output) = @ARGV;
die "usage: $0 <in.tlb> <out.tlb>\n" unless defined $output;

open my $in, '<:raw', $input or die "$input: $!\n";
my $data = do { local $/; <$in> };
close $in;

sub i32 { unpack 'l<', substr($data, $_[0], 4) }
sub set32 { substr($data, $_[0], 4) = pack 'l<', $_[1] }

die "$input: not a compiled type library\n" unless substr($data, 0, 4) eq 'MSFT';

use constant { RECORD => 0x64, TKIND_INTERFACE => 3, TKIND_DISPATCH => 4, TKIND_COCLASS => 5,
               VT_USERDEFINED => 29 };
use constant { SEG_TYPEINFO => 0, SEG_REFERENCES => 3, SEG_GUID => 5, SEG_NAME => 7, SEG_TYPEDESC => 9 };

my $count = i32(0x20);
my $offsets_at = 0x54 + ((i32(0x14) & 0x100) ? 4 : 0);  # a help string library name comes first
my $segments_at = $offsets_at + 4 * $count;
sub segment {
    my ($index) = @_;
    return (i32($segments_at + 16 * $index), i32($segments_at + 16 * $index + 4));
}

my ($types_at, $types_length) = segment(SEG_TYPEINFO);
die "$input: unexpected type table\n" unless $types_length == $count * RECORD;
for my $i (0 .. $count - 1) {
    die "$input: type $i is not in table order\n" unless i32($offsets_at + 4 * $i) == $i * RECORD;
}

sub kind { i32($types_at + $_[0] * RECORD) & 0xF }
sub implemented_list { i32($types_at + $_[0] * RECORD + 0x54) }

# An offset that designates a type description of this library (the low two bits mark imported
# types and libraries, negative values mean none).
sub local_type {
    my ($href) = @_;
    return undef if $href < 0 || ($href & 3);
    die "$input: $href designates no type description\n" if $href % RECORD || $href >= $count * RECORD;
    return $href / RECORD;
}

# The new order: each class right after its default interface.
my ($references_at) = segment(SEG_REFERENCES);
my (@order, %placed);
for my $type (grep { kind($_) == TKIND_COCLASS } 0 .. $count - 1) {
    for (my $ref = implemented_list($type); $ref != -1; $ref = i32($references_at + $ref + 12)) {
        next unless i32($references_at + $ref + 4) & 1;  # IMPLTYPEFLAG_FDEFAULT
        my $interface = local_type(i32($references_at + $ref));
        push @order, $interface if defined $interface && !$placed{$interface}++;
    }
    push @order, $type unless $placed{$type}++;
}
push @order, grep { !$placed{$_} } 0 .. $count - 1;

my @new_index;
$new_index[$order[$_]] = $_ for 0 .. $#order;
sub moved {
    my ($href) = @_;
    my $type = local_type($href);
    return defined $type ? $new_index[$type] * RECORD : $href;
}
sub rewrite { set32($_[0], moved(i32($_[0]))) }

# The records, moved; each also carries its own index in the high word of its first field.
my @records = map { substr($data, $types_at + $_ * RECORD, RECORD) } 0 .. $count - 1;
for my $new (0 .. $#order) {
    my $at = $types_at + $new * RECORD;
    substr($data, $at, RECORD) = $records[$order[$new]];
    set32($at, (i32($at) & 0xFFFF) | ($new << 16));
    my $kind = kind($new);
    die "$input: type $new is of a kind this tool does not handle\n"
        unless $kind == TKIND_INTERFACE || $kind == TKIND_DISPATCH || $kind == TKIND_COCLASS;
    rewrite($at + 0x54) if $kind != TKIND_COCLASS && i32($at + 0x4C) & 0xFFFF;  # the base interface
}

# Interface lists of the classes.
my (undef, $references_length) = segment(SEG_REFERENCES);
for (my $at = $references_at; $at < $references_at + $references_length; $at += 16) { rewrite($at) }

# Parameter and result types that name a type description.
my ($typedescs_at, $typedescs_length) = segment(SEG_TYPEDESC);
for (my $at = $typedescs_at; $at < $typedescs_at + $typedescs_length; $at += 8) {
    rewrite($at + 4) if (i32($at) & 0xFFFF) == VT_USERDEFINED;
}

# GUID entries: GUID, then the type they identify.
my ($guids_at, $guids_length) = segment(SEG_GUID);
for (my $at = $guids_at; $at < $guids_at + $guids_length; $at += 24) { rewrite($at + 16) }

# Name entries: the first type that uses the name, the hash chain, the length, the padded name.
my ($names_at, $names_length) = segment(SEG_NAME);
my $at = $names_at;
while ($at < $names_at + $names_length) {
    rewrite($at);
    $at += 12 + ((i32($at + 8) & 0xFF) + 3 & ~3);
}
die "$input: the name table does not end where its entries do\n" unless $at == $names_at + $names_length;

set32(0x4C, moved(i32(0x4C)));  # IDispatch, when the library defines it itself

open my $out, '>:raw', $output or die "$output: $!\n";
print {$out} $data;
close $out or die "$output: $!\n";
