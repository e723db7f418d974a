#!/usr/bin/perl
# assembly-manifest.pl <assembly> <version> <architecture> <out.manifest> <module.dll>=<module.idl>...
#
# Writes the assembly manifest through which a program uses the modules without registration:
# each module's file entry lists its type library and its creatable classes (with the program
# identifiers that registration records, "<library>.<class>.<major version>" and the
# version-independent "<library>.<class>"), and every automation interface of the libraries is
# marshaled by the type library marshaler, as registration makes it. Everything comes from the
# IDL, so the manifest names exactly what the modules carry.
use strict;
use warnings;

my ($assembly, $version, $architecture, $output, @modules) = @ARGV;
die "usage: $0 <assembly> <version> <architecture> <out.manifest> <module.dll>=<module.idl>...\n" unless @modules;

use constant TYPE_LIBRARY_MARSHALER => '{00020424-0000-0000-C000-000000000046}';

my (@files, @interfaces);
for my $module (@modules) {
    my ($file, $idl) = split /=/, $module, 2;
    open my $in, '<', $idl or die "$idl: $!\n";
    my $text = do { local $/; <$in> };
    close $in;
    my ($library, $libid, $library_version);
    my @classes;
    # Every declaration with an attribute block: [uuid(...), ...] library|interface|coclass Name
    while ($text =~ /\[([^\[\]]*)\]\s*(library|interface|coclass)\s+(\w+)/g) {
        my ($attributes, $kind, $name) = ($1, $2, $3);
        my ($uuid) = $attributes =~ /uuid\(([0-9a-fA-F-]+)\)/ or next;
        $uuid = '{' . uc($uuid) . '}';
        if ($kind eq 'library') {
            ($library, $libid) = ($name, $uuid);
            ($library_version) = $attributes =~ /version\(([\d.]+)\)/;
        } elsif ($kind eq 'interface') {
            push @interfaces, [$name, $uuid, $libid] if $attributes =~ /\b(dual|oleautomation)\b/;
        } elsif ($attributes !~ /\bnoncreatable\b/) {
            push @classes, [$name, $uuid];
        }
    }
    die "$idl: no library\n" unless $library;
    my ($major) = split /\./, $library_version;
    my $entry = qq(    <file name="$file">\n);
    $entry .= qq(        <typelib tlbid="$libid" version="$library_version" helpdir=""/>\n);
    for my $class (@classes) {
        my ($name, $clsid) = @$class;
        $entry .= qq(        <comClass clsid="$clsid" tlbid="$libid" threadingModel="Apartment" progid="$library.$name.$major">\n);
        $entry .= qq(            <progid>$library.$name</progid>\n);
        $entry .= qq(        </comClass>\n);
    }
    $entry .= qq(    </file>\n);
    push @files, $entry;
}

open my $out, '>', $output or die "$output: $!\n";
print $out qq(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n);
print $out qq(<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">\n);
print $out qq(    <assemblyIdentity type="win32" name="$assembly" version="$version" processorArchitecture="$architecture"/>\n);
print $out @files;
for my $interface (@interfaces) {
    my ($name, $iid, $libid) = @$interface;
    print $out qq(    <comInterfaceExternalProxyStub name="$name" iid="$iid" tlbid="$libid" proxyStubClsid32=") .
        TYPE_LIBRARY_MARSHALER . qq("/>\n);
}
print $out qq(</assembly>\n);
close $out or die "$output: $!\n";
