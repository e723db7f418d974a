@echo off
rem Two batch files set properties of one file at the same time, one orvane call a property: each
rem call's edit waits for the other's, so every one of the 50 settings is saved.
setlocal
start "" /b cmd /c worker-sets.cmd a
start "" /b cmd /c worker-sets.cmd b
set rounds=0
:wait
if exist a.done if exist b.done goto counted
set /a rounds+=1
if %rounds% gtr 120 (echo FAIL the two workers did not finish & exit /b 1)
ping -n 2 127.0.0.1 > nul
goto wait
:counted
set /p errors_a=< a.done
set /p errors_b=< b.done
if not "%errors_a: =%%errors_b: =%"=="00" (echo FAIL failed sets: %errors_a% and %errors_b% & exit /b 1)
set count=0
for /f %%p in ('orvane list shared.xml Counts') do set /a count+=1
if not "%count%"=="50" (echo FAIL %count% of 50 settings saved & orvane show shared.xml & exit /b 1)
if exist shared.xml.lock (echo FAIL the edit lock is left behind & exit /b 1)
echo all passed
