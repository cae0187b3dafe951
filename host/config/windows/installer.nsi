; The Windows installer: for the current user only, no elevation, under the
; local application data folder.
; Flags: /S silent; /P passive (progress only, no questions); /UPDATE the
; update run (waits for the running program to end, installs over it, starts
; the new version); /D=<folder> the installation folder.
; scripts/package_windows.sh defines: PRODUCT, BINARY, VERSION, VERSION4
; (a.b.c.0), PUBLISHER, IDENTIFIER, DESCRIPTION, COPYRIGHT, PROGRAM (the
; program file), ICON, HOOKS (hooks.nsh), DEFAULT_APPS (what Default Apps
; registers), OUTFILE, WAIT_SECONDS (how long an update run waits) and
; optionally COMPRESSOR (lzma, else zlib or bzip2).

Unicode true
Target amd64-unicode
!ifndef COMPRESSOR
  !define COMPRESSOR lzma
!endif
SetCompressor /SOLID ${COMPRESSOR}
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

; The data folders removed at the user's request are named by IDENTIFIER.
!ifndef IDENTIFIER
  !error "IDENTIFIER is not defined"
!endif
!if "${IDENTIFIER}" == ""
  !error "IDENTIFIER is empty"
!endif
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define EXE "${BINARY}.exe"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION4}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey "LegalCopyright" "${COPYRIGHT}"

Var passive
Var update

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC

!define MUI_PAGE_CUSTOMFUNCTION_PRE skip_unless_asked
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_PRE skip_unless_asked
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_PRE skip_unless_asked
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Waits up to <seconds> for every copy of the program started from $INSTDIR to
; end; when one still runs, offers Retry and Cancel (Cancel in silent runs)
; and on Cancel stops the run before anything changed.
!macro WAIT_FOR_PROGRAM un
Function ${un}wait_for_program
  Exch $R0 ; seconds
  Push $R1
  Push $R2
  Push $R3
  IntOp $R1 $R0 * 4 ; quarter seconds left
  StrCpy $R3 ""
  ${Do}
    Call ${un}find_program
    Pop $R2
    ${If} $R2 P= 0
      ${Break}
    ${EndIf}
    ${If} $R1 > 0
      ${If} $R3 == ""
        DetailPrint "Waiting for ${PRODUCT} to close..."
        StrCpy $R3 shown
      ${EndIf}
      System::Call 'kernel32::WaitForSingleObject(p R2, i 250)'
      System::Call 'kernel32::CloseHandle(p R2)'
      IntOp $R1 $R1 - 1
      ${Continue}
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p R2)'
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "${PRODUCT} is still running. Close it, then choose Retry to go on, or Cancel to stop." \
      /SD IDCANCEL IDRETRY retry
    DetailPrint "${PRODUCT} is still running; nothing was changed."
    Abort "${PRODUCT} is still running; nothing was changed."
    retry:
    IntOp $R1 $R0 * 4
  ${Loop}
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd

; Pushes a handle (with SYNCHRONIZE) of a process whose program file is
; $INSTDIR\${EXE}, or 0.
Function ${un}find_program
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  StrCpy $5 0
  System::Alloc 32768
  Pop $0
  System::Call 'psapi::EnumProcesses(p r0, i 32768, *i .r1) i .r2'
  ${If} $2 <> 0
    StrCpy $2 0
    ${DoWhile} $2 < $1
      IntPtrOp $3 $0 + $2
      System::Call '*$3(i .r3)'
      ; PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE
      System::Call 'kernel32::OpenProcess(i 0x101000, i 0, i r3) p .r3'
      ${If} $3 P<> 0
        System::Call 'kernel32::QueryFullProcessImageNameW(p r3, i 0, w .r4, *i ${NSIS_MAX_STRLEN}) i .r6'
        ${If} $6 <> 0
        ${AndIf} $4 == "$INSTDIR\${EXE}"
          StrCpy $5 $3
          ${Break}
        ${EndIf}
        System::Call 'kernel32::CloseHandle(p r3)'
      ${EndIf}
      IntOp $2 $2 + 4
    ${Loop}
  ${EndIf}
  System::Free $0
  StrCpy $0 $5
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro WAIT_FOR_PROGRAM ""
!insertmacro WAIT_FOR_PROGRAM "un."

Function .onInit
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/P" $R1
  ${IfNot} ${Errors}
    StrCpy $passive 1
    SetAutoClose true
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/UPDATE" $R1
  ${IfNot} ${Errors}
    StrCpy $update 1
  ${EndIf}
FunctionEnd

; Passive and update runs show only the progress page.
Function skip_unless_asked
  ${If} $passive == 1
  ${OrIf} $update == 1
    Abort
  ${EndIf}
FunctionEnd

Section "${PRODUCT}" section_program
  SectionIn RO
  ${If} $update == 1
    Push ${WAIT_SECONDS}
  ${Else}
    Push 0
  ${EndIf}
  Call wait_for_program

  SetOutPath "$INSTDIR"
  File "/oname=${EXE}" "${PROGRAM}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0 \
    "" "" "${DESCRIPTION}"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function .onInstSuccess
  ${If} $update == 1
    Exec '"$INSTDIR\${EXE}"'
  ${EndIf}
FunctionEnd

!include "${HOOKS}"

Section "un.${PRODUCT}" section_un_program
  SectionIn RO
  Push 0
  Call un.wait_for_program
  !insertmacro HOOK_UNINSTALL
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$INSTDIR\${EXE}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

!insertmacro HOOK_UNINSTALL_SECTIONS

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${section_un_program} "The program, its Start menu shortcut and its registration with Windows."
  !insertmacro HOOK_UNINSTALL_DESCRIPTIONS
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END
