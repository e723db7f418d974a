@echo off
rem worker-sets.cmd NAME: 25 sets of the file shared.xml, one orvane call each, then NAME.done with
rem the number of sets that did not succeed. A set that the tool refused or failed counts at once.
rem Only a call that the command prompt could not start (9009: the tool never ran) is tried again,
rem up to three times in all, as an admin's script would: where Wine's loader has to start with
rem address randomisation (see scripts/wine-env.sh), about one 64-bit start in 8,000 fails so. A set
rem that succeeded and was then lost shows only in the count of settings at the end. (Wine's
rem command prompt goes on with a FOR loop's body after exit /b or goto, hence the loop by label.)
set errors=0
for /l %%i in (1,1,25) do call :set_property %1%%i %%i
echo %errors% > %1.done
exit /b 0

:set_property
set tries=0
:try_set
set /a tries+=1
orvane set shared.xml Counts@%1 %2
if not errorlevel 1 exit /b 0
if errorlevel 9009 if %tries% lss 3 goto try_set
set /a errors+=1
exit /b 0
