@echo off
rem Every command and its error paths, as an admin's batch file uses the tool: values read with
rem for /f, outcomes told apart with if errorlevel and the exit code.
setlocal enabledelayedexpansion
set failures=0

rem set makes the file, the groups of the path and the property; get reads them back.
orvane set app.xml App/Window@left 100
call :is %errorlevel% 0 "set on a new file"
orvane set app.xml App/Window "main window" --set App/Window@top 20 --set App@theme dark
call :is %errorlevel% 0 "set with --set repeated"
set left=
for /f "delims=" %%v in ('orvane get app.xml App/Window@left') do set left=%%v
call :same "%left%" "100" "get of a property"
set value=
for /f "delims=" %%v in ('orvane get app.xml App/Window') do set value=%%v
call :same "%value%" "main window" "get of a group's value"

rem A missing setting: exit code 1 and nothing printed; --default prints the default and stores nothing.
orvane get app.xml App/Window@width > out.txt
call :is %errorlevel% 1 "get of a missing property"
for %%f in (out.txt) do call :same "%%~zf" "0" "get of a missing property prints nothing"
orvane get app.xml App/Nowhere@width > nul
if not errorlevel 1 call :fail "if errorlevel 1 after a missing group"
set width=
for /f "delims=" %%v in ('orvane get app.xml App/Window@width --default 640') do set width=%%v
call :same "%width%" "640" "get --default"
orvane get app.xml App/Window@width > nul
call :is %errorlevel% 1 "get --default stores nothing"

rem list: properties as NAME=VALUE, sub-groups as NAME/.
set listed=
for /f "tokens=1,* delims==" %%a in ('orvane list app.xml App') do set listed=!listed![%%a:%%b]
call :same "%listed%" "[theme:dark][Window/:]" "list of a group"
set listed=
for /f "tokens=1,* delims==" %%a in ('orvane list app.xml App/Window') do set listed=!listed![%%a:%%b]
call :same "%listed%" "[left:100][top:20]" "list of properties"
orvane list app.xml App/Nowhere 2> err.txt
call :is %errorlevel% 1 "list of a missing group"
call :says err.txt "App/Nowhere: no such group" "list of a missing group"

rem show: the tree, indented; --xml: the group's XML.
orvane show app.xml > shown.txt
call :is %errorlevel% 0 "show"
fc shown.txt show-expected.txt > nul
if errorlevel 1 call :fail "show prints the tree as show-expected.txt has it"
orvane show app.xml App/Window --xml > xml.txt
fc xml.txt window-expected.xml > nul
if errorlevel 1 call :fail "show --xml prints the group's XML as window-expected.xml has it"
orvane list app.xml App --xml > xml.txt
fc xml.txt app-expected.xml > nul
if errorlevel 1 call :fail "list --xml prints the group's XML as app-expected.xml has it"

rem remove: a property, a group; something missing is exit code 1 and saves nothing.
orvane remove app.xml App/Window@top
call :is %errorlevel% 0 "remove of a property"
orvane get app.xml App/Window@top > nul
call :is %errorlevel% 1 "a removed property is gone"
orvane remove app.xml App/Window@top 2> err.txt
call :is %errorlevel% 1 "remove of a missing property"
call :says err.txt "App/Window@top: not found. Nothing was saved." "remove of a missing property"
orvane set app.xml --set App@theme light --remove App/Gone
call :is %errorlevel% 1 "a change list with a missing removal"
for /f "delims=" %%v in ('orvane get app.xml App@theme') do set theme=%%v
call :same "%theme%" "dark" "all or none: the set beside a failed removal was not saved"
orvane remove app.xml App/Window --set App@removed yes
call :is %errorlevel% 0 "remove of a group with a set"
orvane list app.xml App/Window > nul 2>&1
call :is %errorlevel% 1 "a removed group is gone"

rem A changes file: every line made, saved once.
orvane set app.xml --changes changes.txt
call :is %errorlevel% 0 "set --changes"
for /f "delims=" %%v in ('orvane get app.xml Editor/Fonts@face') do set face=%%v
call :same "%face%" "Lucida Console" "a changes file's set keeps the value's spaces"
orvane get app.xml App@removed > nul
call :is %errorlevel% 1 "a changes file's remove"
orvane set app.xml --changes bad-changes.txt 2> err.txt
call :is %errorlevel% 2 "a changes file with a bad line"
call :says err.txt "bad-changes.txt, line 2:" "a changes file with a bad line"

rem check: loads, or the parser's reason with line and column; unreadable files are exit code 3.
for /f "delims=" %%v in ('orvane check app.xml') do set answer=%%v
call :same "%answer%" "app.xml: loads" "check of a good file"
orvane check broken.xml > out.txt
call :is %errorlevel% 3 "check of a broken file"
call :says out.txt "broken.xml: does not load: line 3, column " "check gives line and column"
orvane get broken.xml App@x 2> err.txt
call :is %errorlevel% 3 "get on a broken file"
orvane set broken.xml App@x 1 2> err.txt
call :is %errorlevel% 3 "set on a broken file"
fc /b broken.xml broken-original.xml > nul
if errorlevel 1 call :fail "set on a broken file leaves it as it was"
orvane get missing.xml App@x 2> err.txt
call :is %errorlevel% 3 "get on a missing file"
orvane check missing.xml > nul
call :is %errorlevel% 3 "check of a missing file"
orvane get NUL App@x 2> nul
call :is %errorlevel% 3 "get on a device"
orvane set no-such-folder\app.xml App@x 1 2> err.txt
call :is %errorlevel% 4 "set in a missing folder"
call :says err.txt "Nothing was saved." "set in a missing folder"
orvane set app.xml "App/Win dow@x" 1 2> err.txt
call :is %errorlevel% 2 "a path that is no path"
orvane get app.xml "App/*@x" 2> err.txt
call :is %errorlevel% 2 "a pattern is no path"
call :says err.txt "is no setting path" "a pattern is no path"

rem Usage: no command, an unknown command or option, missing operands, help and version.
orvane 2> err.txt
call :is %errorlevel% 2 "no command"
call :says err.txt "usage: orvane get FILE PATH" "no command prints the usage"
orvane frob app.xml 2> nul
call :is %errorlevel% 2 "an unknown command"
orvane get app.xml App@x --frob 2> err.txt
call :is %errorlevel% 2 "an unknown option"
call :says err.txt "unknown option --frob" "an unknown option"
call :says err.txt "usage: orvane get FILE PATH [--default TEXT]" "an unknown option prints its usage line"
orvane list app.xml --default x 2> nul
call :is %errorlevel% 2 "an option of another command"
orvane get app.xml 2> nul
call :is %errorlevel% 2 "a missing operand"
orvane set app.xml App@x 2> nul
call :is %errorlevel% 2 "set without its value"
orvane --help > out.txt
call :is %errorlevel% 0 "--help"
call :says out.txt "Exit codes: 0 done, 1 not found, 2 usage" "--help lists the exit codes"
orvane set --help > out.txt
call :is %errorlevel% 0 "set --help"
call :says out.txt "usage: orvane set FILE" "set --help"
for /f "delims=" %%v in ('orvane --version') do set version=%%v
call :same "%version:~0,7%" "orvane " "--version"

if %failures% neq 0 (echo %failures% failed & exit /b 1)
echo all passed
exit /b 0

:is
if "%~1"=="%~2" exit /b 0
echo FAIL %~3: exit code %~1, expected %~2
set /a failures+=1
exit /b 0

:same
if "%~1"=="%~2" exit /b 0
echo FAIL %~3: got [%~1], expected [%~2]
set /a failures+=1
exit /b 0

:says
findstr /l /c:"%~2" %1 > nul
if not errorlevel 1 exit /b 0
echo FAIL %~3: %1 does not say "%~2"; it holds:
type %1
set /a failures+=1
exit /b 0

:fail
echo FAIL %~1
set /a failures+=1
exit /b 0
