// Prepended to every JScript test. A test file calls test("name", function () { ... }) for each
// case and finish() at the end; the closing line "N passed, N failed" is what the runner checks,
// with the exit code.
var passed = 0, failed = 0, current = "";

function fail(message) {
    failed++;
    WScript.Echo("FAIL " + current + ": " + message);
}

function check(condition, message) {
    if (condition) passed++; else fail(message);
}

function checkEqual(expected, actual, message) {
    check(expected === actual, message + ": expected [" + expected + "], got [" + actual + "]");
}

// The automation error number a call raises (the low word of the status), or 0.
function errorOf(call) {
    try {
        call();
    } catch (e) {
        return { number: e.number & 0xFFFF, status: e.number, description: e.description };
    }
    return { number: 0, status: 0, description: "" };
}

function checkError(number, call, message) {
    var error = errorOf(call);
    check(error.number === number,
          message + ": expected error " + number + ", got " + error.number + " (" + error.description + ")");
    return error;
}

function test(name, body) {
    current = name;
    try {
        body();
    } catch (e) {
        fail("died with error " + (e.number & 0xFFFF) + " (" + e.description + ")");
    }
}

function newRegistry() {
    return new ActiveXObject("OrvaneLib.COrvane");
}

// A registry filled from XML text that must parse.
function loadedRegistry(xml) {
    var registry = newRegistry();
    check(registry.LoadXML(xml) === true, "LoadXML of " + xml);
    return registry;
}

function loadedRoot(xml) {
    return loadedRegistry(xml).Root;
}

var fso = new ActiveXObject("Scripting.FileSystemObject");

function temporaryPath() {
    return fso.BuildPath(fso.GetSpecialFolder(2), fso.GetTempName());
}

// The document as Save writes it, read back from the file without its line breaks.
function savedText(registry) {
    var path = temporaryPath();
    registry.Save(path);
    var file = fso.OpenTextFile(path, 1);
    var text = file.ReadAll().replace(/[\r\n]/g, "");
    file.Close();
    fso.DeleteFile(path);
    return text;
}

// A new registry that loads what `registry` saves.
function reloaded(registry) {
    var path = temporaryPath();
    registry.Save(path);
    var reader = newRegistry();
    check(reader.Load(path), "the saved file loads");
    fso.DeleteFile(path);
    return reader;
}

function finish() {
    WScript.Echo(passed + " passed, " + failed + " failed");
    WScript.Quit(failed > 0 ? 1 : 0);
}
