#!/usr/bin/perl
# installer-source.pl <package: x86|x64> <version> <manufacturer> <out.wxs> <help file> <build>=<folder>=<entries>...
#
# Writes the WiX source of one Windows Installer package. Each <build> (x86 or x64) is a folder of
# the release, relative to where the package is built: all its files are installed under Program
# Files (the 32-bit build under the 32-bit Program Files), one component per file. <entries> is a
# folder holding, for each module, <module>.txt: the entries that the module's self-registration
# writes, as registration_entries prints them, with "<folder>" standing for the module's folder
# as registration saw it. The package writes them through its Registry table with the installed
# module's path ([#file]) and folder ([DIR]) in their place. Class and interface entries live in
# each registry view and go with their module's component, in the view of its architecture; so
# does an entry that names the module's own path (a type library's win32 or win64 file), so that
# the 32-bit build's components are the same in both packages. The other entries (program
# identifiers, a type library's name and flags) are shared by both views: one component of the
# package's own writes each once, as the 64-bit build registers it where both builds do.
#
# One machine holds one of the packages: the x64 package holds both builds and replaces an
# installed x86 package, and the x86 package refuses to install beside the x64 one (two packages
# would own the shared entries twice, and removing either would take them from the other).
# <help file> (the reference) goes into the package's own folder, which Add/Remove Programs
# names, and is its help link.
#
# Every identifier is derived from names and the version, so the same input gives the same
# source: component codes from the file's place (they stay from version to version), the product
# code from the version and the package, and the upgrade code is the package's own constant.
use strict;
use warnings;
use Digest::SHA qw(sha1);

my ($package, $version, $manufacturer, $output, $help_file, @builds) = @ARGV;
die "usage: $0 <x86|x64> <version> <manufacturer> <out.wxs> <help file> <build>=<folder>=<entries>...\n"
    unless @builds;

# A later version of a package replaces an earlier one of the same package.
my %upgrade_code = (x86 => '81809F7E-916B-4E3C-8B03-61243B8B2975', x64 => '8A358F22-A3DF-430D-9915-30F657D1AA97');
die "$0: unknown package '$package'\n" unless $upgrade_code{$package};

# The installer tells versions of a product apart by the first three fields of its version alone,
# so the modules' four (1.0.0.2) become three in which every release differs: the third is the
# modules' third times 1000 plus their fourth (1.0.0.2 is 1.0.2, 1.0.1.0 is 1.0.1000).
my @fields = split /\./, $version;
push @fields, 0 while @fields < 4;
die "$0: version '$version' is not up to four numbers\n" unless @fields == 4 && !grep { !/^\d+$/ } @fields;
die "$0: version '$version' cannot be a package's version (at most 255.255.65.999)\n"
    if $fields[0] > 255 || $fields[1] > 255 || $fields[2] > 65 || $fields[3] > 999;
my $product_version = join '.', $fields[0], $fields[1], $fields[2] * 1000 + $fields[3];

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

# The builds in the order their entries are read: the 64-bit build first, so that an entry both
# builds write is written by the 64-bit build.
my @order = grep { my $b = $_; grep { /^\Q$b\E=/ } @builds } qw(x64 x86);
die "$0: a build is given twice or is unknown\n" unless @order == @builds;
die "$0: the x64 package holds both builds, the x86 package the 32-bit one\n"
    unless "@order" eq ($package eq 'x64' ? 'x64 x86' : 'x86');
my (%folder, %entries);
for (@builds) {
    my ($build, $folder, $entries) = split /=/, $_, 3;
    ($folder{$build}, $entries{$build}) = ($folder, $entries);
}
# The package's own folder: the one Add/Remove Programs names and the help file goes to.
my $own = $package;

# registry_value <key> <name> <formatted value>: a Registry row of a component.
sub registry_value {
    my ($key, $name, $value) = @_;
    my $row = qq(            <RegistryValue Root="HKCR" Key=") . xml(formatted($key)) . '"';
    $row .= qq( Name=") . xml(formatted($name)) . '"' if length $name;
    $row .= qq( Type="string" Value=") . xml($value) . '"';
    return "$row/>\n";
}

# files_of <build>: the files of a build's folder, in name order.
sub files_of {
    my ($build) = @_;
    opendir my $dh, $folder{$build} or die "$folder{$build}: $!\n";
    my @files = sort grep { -f "$folder{$build}/$_" } readdir $dh;
    closedir $dh;
    return @files;
}
my $installed_size = -s $help_file;  # bytes
for my $build (@order) { $installed_size += -s "$folder{$build}/$_" for files_of($build) }
my %shared_written;  # "key\tname" of the shared entries written so far
my $shared = '';     # their rows
my %directory = (x64 => 'ProgramFiles64Folder', x86 => 'ProgramFilesFolder');
my %components;      # build -> its components' source
my @component_ids;
for my $build (@order) {
    my $dir_id = "INSTALLDIR_$build";
    my @placed = map { [$_, "$folder{$build}/$_"] } files_of($build);
    push @placed, [$help_file =~ s{.*/}{}r, $help_file] if $build eq $own;
    my $win64 = $build eq 'x64' ? 'yes' : 'no';
    for (@placed) {
        my ($file, $source) = @$_;
        my $id = "${build}_$file";
        $id =~ s/[^A-Za-z0-9_.]/_/g;
        push @component_ids, $id;
        my $guid = name_uuid("component $build/$file");
        my $component = qq(          <Component Id="$id" Guid="{$guid}" Win64="$win64">\n);
        $component .= qq(            <File Id="$id" Source=") . xml($source) . qq(" KeyPath="yes"/>\n);
        # The size that Add/Remove Programs shows, in KB, goes with the package's own file (the
        # installer writes 0 there on some platforms, so it is written once the product is registered).
        if ($source eq $help_file) {
            my $listing = 'Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\[ProductCode]';
            my $size = int(($installed_size + 1023) / 1024);
            $component .= qq(            <RegistryValue Root="HKLM" Key="$listing" Name="EstimatedSize" Type="integer")
                        . qq( Value="$size"/>\n);
        }
        my $list = "$entries{$build}/$file.txt";
        if (-e $list) {
            open my $in, '<', $list or die "$list: $!\n";
            while (my $line = <$in>) {
                chomp $line;
                $line =~ s/\r$//;
                my ($key, $name, $value) = split /\t/, $line, 3;
                die "$list: not an entry: $line\n" unless defined $value && length $key;
                # The module's path and folder as registration saw them become the installed ones.
                my $formatted = formatted($value);
                $formatted =~ s/^<folder>\\\Q$file\E$/[#$id]/i;
                my $own_path = $formatted eq "[#$id]";
                $formatted =~ s/^<folder>\\?$/[$dir_id]/i;
                die "$list: a path that is not the module's own: $value\n" if $formatted =~ /<folder>/;
                $formatted = "#$formatted" if $formatted =~ /^#/;
                if (per_view($key) || $own_path) {
                    $component .= registry_value($key, $name, $formatted);
                } elsif (!$shared_written{lc "$key\t$name"}++) {
                    $shared .= registry_value($key, $name, $formatted);
                }
            }
            close $in;
        }
        $components{$build} .= "$component          </Component>\n";
    }
}
if (length $shared) {
    my $guid = name_uuid("component $package package shared registration");
    my $win64 = $own eq 'x64' ? 'yes' : 'no';
    $components{$own} .= qq(          <Component Id="shared_registration" Guid="{$guid}" Win64="$win64">\n$shared)
                       . qq(          </Component>\n);
    push @component_ids, 'shared_registration';
}
my $product_code = name_uuid("product $package $version");
my $bits = $package eq 'x64' ? '64-bit and 32-bit' : '32-bit';
# Set once the folders are known: Add/Remove Programs names the package's folder and links to the
# reference in it.
my $help_id = "${own}_" . ($help_file =~ s{.*/}{}r);
$help_id =~ s/[^A-Za-z0-9_.]/_/g;
# The other package: the x64 package replaces it; the x86 package does not install beside it.
my $other_package = $package eq 'x64'
    ? qq(    <Upgrade Id="{$upgrade_code{x86}}">\n) .
      qq(      <UpgradeVersion Minimum="0.0.0" IncludeMinimum="yes" Property="ORVANE_X86_PACKAGE"/>\n) .
      qq(    </Upgrade>)
    : qq(    <Upgrade Id="{$upgrade_code{x64}}">\n) .
      qq(      <UpgradeVersion Minimum="0.0.0" IncludeMinimum="yes" OnlyDetect="yes")
      . qq( Property="ORVANE_X64_PACKAGE"/>\n) .
      qq(    </Upgrade>\n) .
      qq(    <Condition Message="OrvaneLib (64-bit and 32-bit) is installed, and it serves 32-bit programs too.">) .
      qq(NOT ORVANE_X64_PACKAGE</Condition>);
my $downgrade = 'A newer version of OrvaneLib is already installed: remove it first to install this one.';
my $comments = "In-process automation server for settings kept in an XML file, version $version ($bits)";
open my $out, '>', $output or die "$output: $!\n";
print $out <<"END";
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="{$product_code}" Name="OrvaneLib ($bits)" Language="1033" Version="$product_version"
           Manufacturer="@{[xml($manufacturer)]}" UpgradeCode="{$upgrade_code{$package}}">
    <Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"
             Description="OrvaneLib $version ($bits)" Manufacturer="@{[xml($manufacturer)]}"/>
    <MajorUpgrade DowngradeErrorMessage="$downgrade"/>
$other_package
    <Media Id="1" Cabinet="OrvaneLib.cab" EmbedCab="yes"/>
    <Property Id="ARPNOMODIFY" Value="1"/>
    <Property Id="ARPCOMMENTS" Value="$comments"/>
    <CustomAction Id="SetInstallLocation" Property="ARPINSTALLLOCATION" Value="[INSTALLDIR_$own]"/>
    <CustomAction Id="SetHelpLink" Property="ARPHELPLINK" Value="[#$help_id]"/>
    <InstallExecuteSequence>
      <Custom Action="SetInstallLocation" Sequence="1001"/>
      <Custom Action="SetHelpLink" Sequence="1002"/>
      <WriteRegistryValues Sequence="6150"/>
    </InstallExecuteSequence>
    <Directory Id="TARGETDIR" Name="SourceDir">
END
for my $build (@order) {
    print $out qq(      <Directory Id="$directory{$build}">\n),
               qq(        <Directory Id="INSTALLDIR_$build" Name="OrvaneLib">\n$components{$build}),
               qq(        </Directory>\n      </Directory>\n);
}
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
