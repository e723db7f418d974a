@echo off
rem Names and values beyond ASCII, and beyond U+FFFF, written from a changes file (UTF-8) and
rem read back redirected: UTF-8 by default, UTF-16 with its byte order mark with --utf16.
setlocal
set failures=0
orvane set unicode.xml --changes unicode-changes.txt
if errorlevel 1 (echo FAIL set --changes & exit /b 1)
orvane get unicode.xml Fonts@face > face.txt
fc /b face.txt face-expected.txt > nul
if errorlevel 1 (echo FAIL get writes UTF-8 & set /a failures+=1)
orvane get unicode.xml Fonts@face --utf16 > face-utf16.txt
fc /b face-utf16.txt face-expected-utf16.txt > nul
if errorlevel 1 (echo FAIL get --utf16 writes UTF-16 & set /a failures+=1)
orvane show unicode.xml > shown.txt
fc /b shown.txt unicode-show-expected.txt > nul
if errorlevel 1 (echo FAIL show writes names beyond ASCII & set /a failures+=1)
if %failures% neq 0 exit /b 1
echo all passed
