// Files as other programs write them (a project, an application configuration, an Android
// manifest, an installer source, a window's markup, a drawing, a ribbon, an application manifest,
// a settings file kept by hand with comments, processing instructions and CDATA in a one-byte
// encoding): each is loaded, looked up through Root with patterns as the platform's DOM reads
// them, edited, saved and loaded again. The edits read back; undone and saved once more, the file
// holds what the original held, node for node, as the platform's own DOM reads both (its
// declaration and what stands before the top element included), in the encoding it declared.

// A file of the test's folder holding `text`, in the system's ANSI code page.
function writeFile(name, text) {
    var path = fso.BuildPath(fso.GetParentFolderName(WScript.ScriptFullName), name);
    var file = fso.CreateTextFile(path, true, false);
    file.Write(text);
    file.Close();
    return path;
}

// The platform's DOM reading a file, as a program that shares it would.
function rawDocument(path) {
    var document = new ActiveXObject("Msxml2.DOMDocument.3.0");
    document.async = false;
    document.resolveExternals = false;
    document.validateOnParse = false;
    check(document.load(path), "the platform's DOM loads " + path);
    return document;
}

// The document node by node: names, attributes (in any order), text that is not only white space,
// CDATA sections, comments and processing instructions, the declaration with either quote.
function dump(node) {
    var out = "";
    for (var child = node.firstChild; child; child = child.nextSibling) {
        switch (child.nodeType) {
        case 1:
            var tag = child.cloneNode(false).xml, attributes = [], pattern = /\s([^\s=]+)="([^"]*)"/g, m;
            while ((m = pattern.exec(tag)) !== null) attributes.push(m[1] + "=" + m[2]);
            attributes.sort();
            out += "<" + child.nodeName + " " + attributes.join(" ") + ">" + dump(child) + "</" + child.nodeName + ">";
            break;
        case 3:
            if (!/^\s*$/.test(child.nodeValue)) out += "[" + child.nodeValue + "]";
            break;
        case 4: out += "<![CDATA[" + child.nodeValue + "]]>"; break;
        case 7:
            out += "<?" + child.nodeName + " " + child.nodeValue.replace(/'/g, "\"").replace(/\s+/g, " ") + "?>";
            break;
        case 8: out += "<!--" + child.nodeValue + "-->"; break;
        default: out += "{" + child.nodeType + ":" + child.nodeName + "}";
        }
    }
    return out;
}

function valueOf(group, name) {
    var property = group.Properties.Item(name);
    return property ? property.Value : null;
}

// The group a pattern finds, which must be there.
function found(root, pattern) {
    var group = root.SubPropGroup(pattern, false);
    check(group !== null, "\"" + pattern + "\" finds a group");
    return group;
}

var kinds = [
    {
        what: "a project",
        file: "demo.csproj",
        text: "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" +
              "<Project ToolsVersion=\"15.0\" DefaultTargets=\"Build\" xmlns=\"http://schemas.microsoft.com/developer" +
              "/msbuild/2003\">\r\n" +
              "  <Import Project=\"$(MSBuildExtensionsPath)\\$(MSBuildToolsVersion)\\Microsoft.Common.props\" Conditi" +
              "on=\"Exists('$(MSBuildExtensionsPath)\\$(MSBuildToolsVersion)\\Microsoft.Common.props')\" />\r\n" +
              "  <PropertyGroup>\r\n" +
              "    <Configuration Condition=\" '$(Configuration)' == '' \">Debug</Configuration>\r\n" +
              "    <OutputType>WinExe</OutputType>\r\n" +
              "    <TargetFrameworkVersion>v4.7.2</TargetFrameworkVersion>\r\n" +
              "  </PropertyGroup>\r\n" +
              "  <PropertyGroup Condition=\" '$(Configuration)|$(Platform)' == 'Debug|AnyCPU' \">\r\n" +
              "    <OutputPath>bin\\Debug\\</OutputPath>\r\n" +
              "  </PropertyGroup>\r\n" +
              "  <ItemGroup>\r\n" +
              "    <Reference Include=\"System\" />\r\n" +
              "    <Reference Include=\"System.Xml\" />\r\n" +
              "  </ItemGroup>\r\n" +
              "  <Target Name=\"AfterBuild\">\r\n" +
              "    <Message Text=\"Built $(OutputPath)\" Importance=\"high\" />\r\n" +
              "  </Target>\r\n" +
              "</Project>\r\n",
        top: "Project",
        look: function (root) {
            checkEqual("bin\\Debug\\", found(root, "PropertyGroup[@Condition]/OutputPath").Value,
                       "a predicate on an attribute");
            checkEqual("System.Xml", valueOf(found(root, "ItemGroup/Reference[1]"), "Include"), "an index from 0");
            checkEqual("WinExe", found(root, "PropertyGroup[0]/OutputType").Value, "the first group of a name");
        },
        edit: function (root) {
            found(root, "PropertyGroup/OutputType").Value = "Exe";
            var items = found(root, "ItemGroup");
            items.AddPropertyGroupObj(items.PropertyGroups("Reference"));
            items.PropertyGroups(items.PropertyGroups.Count - 1).Properties("Include").Value = "System.Core";
        },
        verify: function (root) {
            checkEqual("Exe", found(root, "PropertyGroup/OutputType").Value, "the changed value");
            check(root.SubPropGroup("ItemGroup/Reference[@Include='System.Core']", false) !== null,
                  "the added reference");
        },
        undo: function (root) {
            found(root, "PropertyGroup/OutputType").Value = "WinExe";
            root.SubPropGroup("ItemGroup").RemovePropertyGroup("Reference[@Include='System.Core']");
        }
    },
    {
        what: "an application configuration",
        file: "app.config",
        text: "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<configuration>\r\n" +
              "    <startup> \r\n        <supportedRuntime version=\"v4.0\" sku=\".NETFramework,Version=v4.7.2\" />\r" +
              "\n    </startup>\r\n" +
              "  <appSettings>\r\n    <add key=\"ServiceUrl\" value=\"http://localhost:8080/\" />\r\n" +
              "    <add key=\"Retries\" value=\"3\" />\r\n  </appSettings>\r\n" +
              "  <connectionStrings>\r\n    <add name=\"Main\" connectionString=\"Data Source=.;Initial Catalog=Demo;" +
              "Integrated Security=True\" providerName=\"System.Data.SqlClient\" />\r\n" +
              "  </connectionStrings>\r\n</configuration>\r\n",
        top: "configuration",
        look: function (root) {
            checkEqual("3", valueOf(found(root, "appSettings/add[@key='Retries']"), "value"), "an entry by its key");
            checkEqual("v4.0", valueOf(found(root, "startup/supportedRuntime"), "version"), "a path");
        },
        edit: function (root) {
            found(root, "appSettings/add[@key='Retries']").Properties("value").Value = "5";
            var settings = found(root, "appSettings");
            settings.AddPropertyGroupObj(settings.PropertyGroups("add"));
            var added = settings.PropertyGroups(settings.PropertyGroups.Count - 1);
            added.Properties("key").Value = "Theme";
            added.Properties("value").Value = "dark";
        },
        verify: function (root) {
            checkEqual("5", valueOf(found(root, "appSettings/add[@key='Retries']"), "value"), "the changed value");
            checkEqual("dark", valueOf(found(root, "appSettings/add[@key='Theme']"), "value"), "the added entry");
        },
        undo: function (root) {
            found(root, "appSettings/add[@key='Retries']").Properties("value").Value = "3";
            root.SubPropGroup("appSettings").RemovePropertyGroup("add[@key='Theme']");
        }
    },
    {
        what: "an Android manifest",
        file: "AndroidManifest.xml",
        text: "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" +
              "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\"\n    xmlns:tools=\"http://schem" +
              "as.android.com/tools\"\n    package=\"com.example.demo\">\n\n" +
              "    <uses-permission android:name=\"android.permission.INTERNET\" />\n\n" +
              "    <application\n        android:allowBackup=\"true\"\n        android:icon=\"@mipmap/ic_launcher\"\n" +
              "        android:label=\"@string/app_name\"\n        android:theme=\"@style/Theme.Demo\"\n        tools" +
              ":targetApi=\"31\">\n" +
              "        <activity\n            android:name=\".MainActivity\"\n            android:exported=\"true\">" +
              "\n" +
              "            <intent-filter>\n                <action android:name=\"android.intent.action.MAIN\" />\n" +
              "\n" +
              "                <category android:name=\"android.intent.category.LAUNCHER\" />\n            </intent-f" +
              "ilter>\n" +
              "        </activity>\n    </application>\n\n</manifest>\n",
        top: "manifest",
        look: function (root) {
            var activity = found(root, "application/activity[@android:name='.MainActivity']");
            checkEqual("true", valueOf(activity, "android:exported"), "a prefixed attribute in a predicate");
            var main = "intent-filter/action[@android:name='android.intent.action.MAIN']";
            check(activity.SubPropGroup(main, false) !== null, "a deep path");
            checkEqual("@string/app_name", found(root, "application").getNamedProp("android:label", "none"),
                       "a prefixed property");
        },
        edit: function (root) {
            found(root, "application").Properties("android:label").Value = "Demo";
            found(root, "application/activity").AddProperty("android:screenOrientation", "portrait");
        },
        verify: function (root) {
            checkEqual("Demo", valueOf(found(root, "application"), "android:label"), "the changed value");
            checkEqual("portrait", valueOf(found(root, "application/activity"), "android:screenOrientation"),
                       "the added property");
        },
        undo: function (root) {
            found(root, "application").Properties("android:label").Value = "@string/app_name";
            found(root, "application/activity").RemoveProperty("android:screenOrientation");
        }
    },
    {
        what: "an installer source",
        file: "Product.wxs",
        text: "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">" +
              "\r\n" +
              "  <Product Id=\"*\" Name=\"Demo\" Language=\"1033\" Version=\"1.0.0.0\" Manufacturer=\"Example\" Upgra" +
              "deCode=\"5b3c6ab5-4d1c-4bd0-9e2c-0b8f6b1a3a11\">\r\n" +
              "    <Package InstallerVersion=\"200\" Compressed=\"yes\" InstallScope=\"perMachine\" />\r\n" +
              "    <MajorUpgrade DowngradeErrorMessage=\"A newer version of [ProductName] is already installed.\" />" +
              "\r\n" +
              "    <Property Id=\"SERVICEURL\" Value=\"http://localhost/\" />\r\n" +
              "    <Feature Id=\"ProductFeature\" Title=\"Demo\" Level=\"1\">\r\n      <ComponentGroupRef Id=\"Produc" +
              "tComponents\" />\r\n    </Feature>\r\n" +
              "  </Product>\r\n  <Fragment>\r\n    <Directory Id=\"TARGETDIR\" Name=\"SourceDir\">\r\n" +
              "      <Directory Id=\"ProgramFilesFolder\">\r\n        <Directory Id=\"INSTALLFOLDER\" Name=\"Demo\" /" +
              ">\r\n      </Directory>\r\n" +
              "    </Directory>\r\n  </Fragment>\r\n  <Fragment>\r\n" +
              "    <ComponentGroup Id=\"ProductComponents\" Directory=\"INSTALLFOLDER\">\r\n" +
              "      <Component Id=\"MainExecutable\">\r\n        <File Source=\"Demo.exe\" />\r\n      </Component>" +
              "\r\n" +
              "    </ComponentGroup>\r\n  </Fragment>\r\n</Wix>\r\n",
        top: "Wix",
        look: function (root) {
            checkEqual("http://localhost/", valueOf(found(root, "Product/Property[@Id='SERVICEURL']"), "Value"),
                       "a property by its Id");
            checkEqual("ProductComponents", valueOf(found(root, "Fragment[1]/ComponentGroup"), "Id"),
                       "the second fragment");
            checkEqual("INSTALLFOLDER", valueOf(found(root, "//Directory[@Name='Demo']"), "Id"), "anywhere below");
        },
        edit: function (root) {
            found(root, "Product/Property[@Id='SERVICEURL']").Properties("Value").Value = "https://example.com/";
            found(root, "Product").AddPropertyGroup("Icon").AddProperty("Id", "demo.ico");
        },
        verify: function (root) {
            checkEqual("https://example.com/", valueOf(found(root, "Product/Property[@Id='SERVICEURL']"), "Value"),
                       "the changed value");
            checkEqual("demo.ico", valueOf(found(root, "Product/Icon"), "Id"), "the added group");
        },
        undo: function (root) {
            found(root, "Product/Property[@Id='SERVICEURL']").Properties("Value").Value = "http://localhost/";
            found(root, "Product").RemovePropertyGroup("Icon");
        }
    },
    {
        what: "a window's markup",
        file: "MainWindow.xaml",
        text: "<Window x:Class=\"Demo.MainWindow\"\r\n        xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/pr" +
              "esentation\"\r\n" +
              "        xmlns:x=\"http://schemas.microsoft.com/winfx/2006/xaml\"\r\n        xmlns:d=\"http://schemas.m" +
              "icrosoft.com/expression/blend/2008\"\r\n" +
              "        xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"\r\n        mc:Ignorab" +
              "le=\"d\"\r\n" +
              "        Title=\"MainWindow\" Height=\"450\" Width=\"800\">\r\n    <Grid>\r\n        <Grid.RowDefinitio" +
              "ns>\r\n" +
              "            <RowDefinition Height=\"Auto\"/>\r\n            <RowDefinition Height=\"*\"/>\r\n        <" +
              "/Grid.RowDefinitions>\r\n" +
              "        <TextBlock Text=\"Hello\" Margin=\"8\"/>\r\n" +
              "        <Button x:Name=\"OkButton\" Grid.Row=\"1\" Content=\"OK\" Width=\"75\" d:LayoutOverrides=\"Hei" +
              "ght\"/>\r\n" +
              "    </Grid>\r\n</Window>\r\n",
        top: "Window",
        look: function (root) {
            checkEqual("OK", valueOf(found(root, "Grid/Button[@x:Name='OkButton']"), "Content"),
                       "a prefixed attribute in a predicate");
            checkEqual("*", valueOf(found(root, "Grid/Grid.RowDefinitions/RowDefinition[1]"), "Height"),
                       "a dotted name and an index");
            checkEqual("Demo.MainWindow", root.getNamedProp("x:Class", ""), "a prefixed property of the top element");
        },
        edit: function (root) {
            root.Properties("Width").Value = "1024";
            found(root, "Grid/Button").AddProperty("IsDefault", "True");
        },
        verify: function (root) {
            checkEqual("1024", valueOf(root, "Width"), "the changed value");
            checkEqual("True", valueOf(found(root, "Grid/Button"), "IsDefault"), "the added property");
        },
        undo: function (root) {
            root.Properties("Width").Value = "800";
            found(root, "Grid/Button").RemoveProperty("IsDefault");
        }
    },
    {
        what: "a drawing",
        file: "drawing.svg",
        text: "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<!-- Created with Inkscape (http://www.i" +
              "nkscape.org/) -->\n\n" +
              "<svg\n   width=\"210mm\"\n   height=\"297mm\"\n   viewBox=\"0 0 210 297\"\n   version=\"1.1\"\n   id=" +
              "\"svg5\"\n" +
              "   xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\"\n   xmlns:sodipodi=\"http://sodipodi" +
              ".sourceforge.net/DTD/sodipodi-0.dtd\"\n" +
              "   xmlns=\"http://www.w3.org/2000/svg\"\n   xmlns:svg=\"http://www.w3.org/2000/svg\">\n" +
              "  <sodipodi:namedview\n     id=\"namedview7\"\n     pagecolor=\"#ffffff\"\n     inkscape:zoom=\"0.5\" " +
              "/>\n" +
              "  <defs\n     id=\"defs2\" />\n  <g\n     inkscape:label=\"Layer 1\"\n     inkscape:groupmode=\"layer" +
              "\"\n     id=\"layer1\">\n" +
              "    <rect\n       style=\"fill:#ff0000;stroke-width:0.26\"\n       id=\"rect1\"\n       width=\"50\"\n" +
              "       height=\"30\"\n       x=\"10\"\n       y=\"20\" />\n" +
              "    <text\n       xml:space=\"preserve\"\n       x=\"10\"\n       y=\"80\"\n       id=\"text1\">Hello " +
              "&amp; welcome</text>\n  </g>\n</svg>\n",
        top: "svg",
        look: function (root) {
            checkEqual("50", valueOf(found(root, "g[@inkscape:label='Layer 1']/rect[@id='rect1']"), "width"),
                       "a prefixed attribute in a predicate");
            checkEqual("Hello & welcome", found(root, "g/text").Value, "a value with an entity");
            checkEqual("0.5", valueOf(found(root, "sodipodi:namedview"), "inkscape:zoom"), "a prefixed group");
        },
        edit: function (root) {
            found(root, "g/rect").Properties("width").Value = "60";
            found(root, "g/text").Value = "Bye <now>";
        },
        verify: function (root) {
            checkEqual("60", valueOf(found(root, "g/rect"), "width"), "the changed value");
            checkEqual("Bye <now>", found(root, "g/text").Value, "the changed text");
        },
        undo: function (root) {
            found(root, "g/rect").Properties("width").Value = "50";
            found(root, "g/text").Value = "Hello & welcome";
        }
    },
    {
        what: "a ribbon",
        file: "customUI14.xml",
        text: "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n" +
              "<customUI xmlns=\"http://schemas.microsoft.com/office/2009/07/customui\" onLoad=\"Ribbon_Load\">\r\n" +
              "  <ribbon>\r\n    <tabs>\r\n      <tab id=\"tabDemo\" label=\"Demo\">\r\n        <group id=\"grpView\"" +
              " label=\"View\">\r\n" +
              "          <button id=\"btnRefresh\" label=\"Refresh\" size=\"large\" onAction=\"OnRefresh\" imageMso=" +
              "\"Refresh\" />\r\n" +
              "          <toggleButton id=\"tglPane\" label=\"Pane\" onAction=\"OnPane\" getPressed=\"GetPanePressed" +
              "\" />\r\n" +
              "        </group>\r\n      </tab>\r\n    </tabs>\r\n  </ribbon>\r\n</customUI>\r\n",
        top: "customUI",
        look: function (root) {
            checkEqual("View", valueOf(found(root, "ribbon/tabs/tab/group[@id='grpView']"), "label"),
                       "a group by its id");
            checkEqual("OnPane", valueOf(found(root, "ribbon/tabs/tab/group/*[1]"), "onAction"), "any name, by index");
        },
        edit: function (root) {
            found(root, "ribbon/tabs/tab/group[@id='grpView']").Properties("label").Value = "Look";
            found(root, "ribbon/tabs/tab/group").AddPropertyGroup("separator").AddProperty("id", "sep1");
        },
        verify: function (root) {
            checkEqual("Look", valueOf(found(root, "ribbon/tabs/tab/group"), "label"), "the changed value");
            checkEqual("sep1", valueOf(found(root, "ribbon/tabs/tab/group/separator"), "id"), "the added group");
        },
        undo: function (root) {
            found(root, "ribbon/tabs/tab/group").Properties("label").Value = "View";
            found(root, "ribbon/tabs/tab/group").RemovePropertyGroup("separator");
        }
    },
    {
        what: "an application manifest",
        file: "app.manifest",
        text: "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n" +
              "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\r\n" +
              "  <assemblyIdentity version=\"1.0.0.0\" name=\"Demo.app\"/>\r\n" +
              "  <trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v2\">\r\n    <security>\r\n" +
              "      <requestedPrivileges xmlns=\"urn:schemas-microsoft-com:asm.v3\">\r\n" +
              "        <!-- UAC Manifest Options: asInvoker, requireAdministrator, highestAvailable -->\r\n" +
              "        <requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\" />\r\n" +
              "      </requestedPrivileges>\r\n    </security>\r\n  </trustInfo>\r\n" +
              "  <compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">\r\n    <application>\r\n" +
              "      <!-- Windows 10 -->\r\n      <supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\" />\r\n" +
              "    </application>\r\n  </compatibility>\r\n" +
              "  <application xmlns=\"urn:schemas-microsoft-com:asm.v3\">\r\n    <windowsSettings>\r\n" +
              "      <dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true</dpiAware>\r\n" +
              "    </windowsSettings>\r\n  </application>\r\n</assembly>\r\n",
        top: "assembly",
        look: function (root) {
            var privileges = found(root, "trustInfo/security/requestedPrivileges");
            checkEqual("asInvoker", valueOf(found(privileges, "requestedExecutionLevel[@uiAccess='false']"), "level"),
                       "below three default namespaces");
            checkEqual("true", found(root, "application/windowsSettings/dpiAware").Value, "a value");
            check(root.SubPropGroup("compatibility/application/supportedOS[0]", false) !== null,
                  "past a comment, by index");
        },
        edit: function (root) {
            found(root, "trustInfo/security/requestedPrivileges/requestedExecutionLevel").Properties("level").Value =
                "highestAvailable";
            found(root, "application/windowsSettings/dpiAware").Value = "true/pm";
        },
        verify: function (root) {
            var level = found(root, "trustInfo/security/requestedPrivileges/requestedExecutionLevel");
            checkEqual("highestAvailable", valueOf(level, "level"), "the changed value");
            checkEqual("true/pm", found(root, "application/windowsSettings/dpiAware").Value, "the changed text");
        },
        undo: function (root) {
            found(root, "trustInfo/security/requestedPrivileges/requestedExecutionLevel").Properties("level").Value =
                "asInvoker";
            found(root, "application/windowsSettings/dpiAware").Value = "true";
        }
    },
    {
        what: "a settings file kept by hand",
        file: "billing.config",
        text: "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n" +
              "<!-- Settings of the billing service: do not edit while the service runs -->\r\n" +
              "<?service-config version=\"2\"?>\r\n" +
              "<service name=\"billing\" owner=\"Jos\u00e9\">\r\n" +
              "  <!-- where it listens -->\r\n  <listen port=\"8080\" host=\"0.0.0.0\"/>\r\n" +
              "  <query><![CDATA[SELECT * FROM t WHERE a < 3 && b > 2]]></query>\r\n" +
              "  <?reload on-change?>\r\n" +
              "  <greeting lang=\"fr\">Caf\u00e9 ouvert</greeting>\r\n</service>\r\n",
        top: "service",
        encoding: "ISO-8859-1",
        look: function (root) {
            checkEqual("8080", valueOf(found(root, "listen[@host='0.0.0.0']"), "port"), "past a comment");
            checkEqual("Caf\u00e9 ouvert", found(root, "greeting[@lang $ieq$ 'FR']").Value, "a value beyond ASCII");
            checkEqual("Jos\u00e9", root.getNamedProp("owner", ""), "a property beyond ASCII");
        },
        edit: function (root) {
            found(root, "listen").Properties("port").Value = "9090";
            found(root, "greeting").Value = "Ferm\u00e9 \u2013 \u00fcber";
            root.AddProperty("contact", "Ren\u00e9e");
        },
        verify: function (root) {
            checkEqual("9090", valueOf(found(root, "listen"), "port"), "the changed value");
            checkEqual("Ferm\u00e9 \u2013 \u00fcber", found(root, "greeting").Value,
                       "a character beyond the encoding reads back");
            checkEqual("Ren\u00e9e", valueOf(root, "contact"), "the added property");
        },
        undo: function (root) {
            found(root, "listen").Properties("port").Value = "8080";
            found(root, "greeting").Value = "Caf\u00e9 ouvert";
            root.RemoveProperty("contact");
        }
    }
];

for (var k = 0; k < kinds.length; k++) {
    var kind = kinds[k];
    test(kind.what, function () {
        var source = writeFile(kind.file, kind.text);
        var original = dump(rawDocument(source));
        var registry = newRegistry();
        check(registry.Load(source), "Load");
        var root = registry.Root;
        checkEqual(kind.top, root.Name, "Root is the top element");
        kind.look(root);
        kind.edit(root);
        var edited = source + ".edited";
        registry.Save(edited);

        var reader = newRegistry();
        check(reader.Load(edited), "the saved file loads");
        kind.verify(reader.Root);
        kind.undo(reader.Root);
        kind.look(reader.Root);
        var restored = source + ".restored";
        reader.Save(restored);
        checkEqual(original, dump(rawDocument(restored)), "undone, the file holds what the original held");
        if (kind.encoding) {
            var declaration = rawDocument(edited).firstChild;
            check(declaration.nodeValue.indexOf("encoding=\"" + kind.encoding + "\"") >= 0,
                  "the declaration still names " + kind.encoding + ": " + declaration.nodeValue);
            var text = fso.OpenTextFile(edited, 1).ReadAll();
            check(text.indexOf("Ferm\u00e9 &#x2013; \u00fcber") >= 0,
                  "one byte a character, a reference beyond: " + text);
        }
    });
}

finish();
