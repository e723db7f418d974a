#!/usr/bin/perl
# installer-source.pl <package: x86|x64> <version> <manufacturer> <out.wxs> <build>=<folder>=<entries>...
#
# Writes the WiX source of one Windows Installer package. Each <build> (x86 or x64) is a folder of
# the release, relative to where the package is built: all its files are installed under Program
# Files (the 32-bit build under the 32-bit Program Files), one component per file. <entries> is a
# folder holding, for each module, <module>.txt: the entries that the module's self-registration
# writes, as registration_entries prints them, with "<folder>" standing for the module's folder
# as registration saw it. The package writes them through its Registry table with the installed
# module's path ([#file]) and folder ([DIR]) in their place, each in the registry view of its
# module's architecture. Class and interface entries live in each view; the other entries
# (program identifiers, type libraries) are shared by both views, so only one component may write
# each: the 64-bit one where both builds register it.
#
# Every identifier is derived from names and the version, so the same input gives the same
# source: component codes from the file's place (they stay from version to version), the product
# code from the version and the package, and the upgrade code is the package's own constant.
use strict;
use warnings;
use Digest::SHA qw(sha1);

my ($package, $version, $manufacturer, $output, @builds) = @ARGV;
die "usage: $0 <x86|x64> <version> <manufacturer> <out.wxs> <build>=<folder>=<entries>...\n" unless @builds;

# A later version of a package replaces an earlier one of the same package.
my %upgrade_code = (x86 => '81809F7E-916B-4E3C-8B03-61243B8B2975', x64 => '8A358F22-A3DF-430D-9915-30F657D1AA97');
die "$0: unknown package '$package'\n" unless $upgrade_code{$package};

# A name-based (version 5) UUID in the namespace of the upgrade code of the x86 package.
sub name_uuid {
    my ($name) = @_;
    (my $namespace = $upgrade_code{x86}) =~ s/-//g;
    my @bytes = unpack 'C16', sha1(pack('H32', $namespace) . $name);
    $bytes[6] = ($bytes[6] & 0x0F) | 0x50;
    $bytes[8] = ($bytes[8] & 0x3F) | 0x80;
    my $hex = uc unpack 'H32', pack 'C16', @bytes;
    return join '-', substr($hex, 0, 8), substr($hex, 8, 4), substr($hex, 12, 4), substr($hex, 16, 4), substr($hex, 20);
}

sub xml {
    my ($text) = @_;
    $text =~ s/&/&amp;/g;
    $text =~ s/</&lt;/g;
    $text =~ s/>/&gt;/g;
    $text =~ s/"/&quot;/g;
    return $text;
}

# Registry keys, names and values are formatted text to the installer: brackets are escaped, and
# a value that starts with '#' would be read as a number.
sub formatted {
    my ($text) = @_;
    $text =~ s/([\[\]])/[\\$1]/g;
    return $text;
}

sub per_view { $_[0] =~ /^(CLSID|Interface)\\/i }

my @order = grep { my $b = $_; grep { /^\Q$b\E=/ } @builds } qw(x64 x86);
die "$0: a build is given twice or is unknown\n" unless @order == @builds;
my (%folder, %entries);
for (@builds) {
    my ($build, $folder, $entries) = split /=/, $_, 3;
    ($folder{$build}, $entries{$build}) = ($folder, $entries);
}

my %shared_written;  # "key\tname" of the shared entries written so far
my %directory = (x64 => 'ProgramFiles64Folder', x86 => 'ProgramFilesFolder');
my %directory_xml;
my @component_ids;
for my $build (@order) {
    my $dir_id = "INSTALLDIR_$build";
    opendir my $dh, $folder{$build} or die "$folder{$build}: $!\n";
    my @files = sort grep { -f "$folder{$build}/$_" } readdir $dh;
    closedir $dh;
    my $components = '';
    for my $file (@files) {
        my $id = "${build}_$file";
        $id =~ s/[^A-Za-z0-9_.]/_/g;
        push @component_ids, $id;
        my $win64 = $build eq 'x64' ? 'yes' : 'no';
        my $guid = name_uuid("component $build/$file");
        $components .= qq(          <Component Id="$id" Guid="{$guid}" Win64="$win64">\n);
        $components .= qq(            <File Id="$id" Source=") . xml("$folder{$build}/$file") . qq(" KeyPath="yes"/>\n);
        my $list = "$entries{$build}/$file.txt";
        if (-e $list) {
            open my $in, '<', $list or die "$list: $!\n";
            while (my $line = <$in>) {
                chomp $line;
                $line =~ s/\r$//;
                my ($key, $name, $value) = split /\t/, $line, 3;
                die "$list: not an entry: $line\n" unless defined $value && length $key;
                next if !per_view($key) && $shared_written{lc "$key\t$name"}++;
                # The module's path and folder as registration saw them become the installed ones.
                my $formatted = formatted($value);
                $formatted =~ s/^<folder>\\\Q$file\E$/[#$id]/i;
                $formatted =~ s/^<folder>\\?$/[$dir_id]/i;
                die "$list: a path that is not the module's own: $value\n" if $formatted =~ /<folder>/;
                $formatted = "#$formatted" if $formatted =~ /^#/;
                $components .= qq(            <RegistryValue Root="HKCR" Key=") . xml(formatted($key)) . '"';
                $components .= qq( Name=") . xml(formatted($name)) . '"' if length $name;
                $components .= qq( Type="string" Value=") . xml($formatted) . qq("/>\n);
            }
            close $in;
        }
        $components .= qq(          </Component>\n);
    }
    $directory_xml{$build} = qq(      <Directory Id="$directory{$build}">\n) .
                             qq(        <Directory Id="$dir_id" Name="OrvaneLib">\n$components) .
                             qq(        </Directory>\n      </Directory>\n);
}

my $product_code = name_uuid("product $package $version");
my $bits = $package eq 'x64' ? '64-bit and 32-bit' : '32-bit';
open my $out, '>', $output or die "$output: $!\n";
print $out <<"END";
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="{$product_code}" Name="OrvaneLib" Language="1033" Version="$version"
           Manufacturer="@{[xml($manufacturer)]}" UpgradeCode="{$upgrade_code{$package}}">
    <Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"
             Description="OrvaneLib $version ($bits)" Manufacturer="@{[xml($manufacturer)]}"/>
    <MajorUpgrade DowngradeErrorMessage="A newer version of OrvaneLib is already installed."/>
    <Media Id="1" Cabinet="OrvaneLib.cab" EmbedCab="yes"/>
    <Property Id="ARPNOMODIFY" Value="1"/>
    <Property Id="ARPCOMMENTS" Value="In-process automation server for settings kept in an XML file ($bits)"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
END
print $out $directory_xml{$_} for @order;
print $out <<"END";
    </Directory>
    <Feature Id="OrvaneLib" Title="OrvaneLib" Level="1">
END
print $out qq(      <ComponentRef Id="$_"/>\n) for @component_ids;
print $out <<"END";
    </Feature>
  </Product>
</Wix>
END
close $out or die "$output: $!\n";
