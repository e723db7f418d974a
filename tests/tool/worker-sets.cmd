@echo off
rem worker-sets.cmd NAME: 25 sets of the file shared.xml, one call each, then NAME.done.
set errors=0
for /l %%i in (1,1,25) do (
    orvane set shared.xml Counts@%1%%i %%i
    if errorlevel 1 set /a errors+=1
)
echo %errors% > %1.done
