@echo off
rem worker-sets.cmd NAME: 25 sets of the file shared.xml, one orvane call each, then NAME.done with
rem the number of sets that did not succeed. A call that fails is tried again, up to three times in
rem all, as an admin's script does (on a loaded machine a process may fail to start); a set that
rem succeeded and was then lost shows only in the count of settings at the end.
set errors=0
for /l %%i in (1,1,25) do call :set_property %1%%i %%i
echo %errors% > %1.done
exit /b 0

:set_property
for /l %%t in (1,1,3) do (
    orvane set shared.xml Counts@%1 %2
    if not errorlevel 1 exit /b 0
)
set /a errors+=1
exit /b 0
