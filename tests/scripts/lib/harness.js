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

var E_FAIL = -2147467259;  // 0x80004005 as JScript reports it

// What a call raises: its status, the automation error number (the low word of the status), and
// the description; all 0 or empty when it raises nothing.
function errorOf(call) {
    try {
        call();
    } catch (e) {
        return { number: e.number & 0xFFFF, status: e.number, description: e.description };
    }
    return { number: 0, status: 0, description: "" };
}

// The status in which an automation error number reaches JScript: a control-facility failure.
function statusOf(number) { return (0x800A0000 | number) | 0; }

// What a failing call is expected to raise. numbered: an automation error number and its text;
// failure: a status of its own, with its text when one is given; DOM_ERROR: whatever error the
// DOM raised, passed on as it is (a failure outside the control facility of the numbers).
function numbered(number, description) { return { status: statusOf(number), description: description }; }
function failure(status, description) { return { status: status, description: description }; }
// failureNaming: a status of its own, with a text that names each of `facts` (pieces of the text
// that carry what it says, whatever the wording around them).
function failureNaming(status, facts) { return { status: status, facts: facts }; }
function badName(kind, name) { return failure(E_FAIL, "\"" + name + "\" is not a valid " + kind + " name"); }
var DOM_ERROR = { dom: true };

// The failure checker: what `call` raises against what is expected; answers what it raised.
function checkFailure(expected, call, message) {
    var error = errorOf(call);
    if (expected.dom) {
        check(error.status < 0 && ((error.status >>> 16) & 0x7FF) !== 10,
              message + ": expected the DOM's own error, got " + error.status + " (" + error.description + ")");
        return error;
    }
    check(error.status === expected.status, message + ": expected error " + expected.status + ", got " +
          error.status + " (" + error.description + ")");
    if (expected.description !== undefined)
        checkEqual(expected.description, error.description, message + " (description)");
    for (var i = 0; expected.facts && i < expected.facts.length; i++)
        check(String(error.description).indexOf(expected.facts[i]) >= 0, message + ": the description [" +
              error.description + "] does not name [" + expected.facts[i] + "]");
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
