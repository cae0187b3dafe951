; The installer's own steps for what the program leaves behind.
; At uninstall: the Default Apps registration the program wrote (the list of
; its classes and extensions comes from ${DEFAULT_APPS}), and, only when the
; user ticks it in the interactive uninstaller, the user's data: settings and
; crash reports in $APPDATA\${IDENTIFIER}, web-view storage in
; $LOCALAPPDATA\${IDENTIFIER}.

!define CAPABILITIES_KEY "Software\${PUBLISHER}\${PRODUCT}\Capabilities"

; Deletes HKCU\<key> when it holds neither keys nor values, so a key that
; something else also uses stays.
Function un.delete_key_if_empty
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  System::Call 'advapi32::RegOpenCurrentUser(i 0x20019, *p .r1) i .r2'
  ${If} $2 = 0
    System::Call 'advapi32::RegOpenKeyExW(p r1, w r0, i 0, i 0x20019, *p .r3) i .r2'
    System::Call 'advapi32::RegCloseKey(p r1)'
    ${If} $2 = 0
      System::Call 'advapi32::RegQueryInfoKeyW(p r3, p 0, p 0, p 0, *i .r1, p 0, p 0, *i .r4, p 0, p 0, p 0, p 0) i .r2'
      System::Call 'advapi32::RegCloseKey(p r3)'
      ${If} $2 = 0
      ${AndIf} $1 = 0
      ${AndIf} $4 = 0
        DeleteRegKey HKCU $0
      ${EndIf}
    ${EndIf}
  ${EndIf}
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Stack: extension, then programmatic identifier on top.
Function un.remove_open_with
  Exch $1 ; identifier
  Exch
  Exch $0 ; extension
  DeleteRegValue HKCU "Software\Classes\.$0\OpenWithProgids" $1
  Push "Software\Classes\.$0\OpenWithProgids"
  Call un.delete_key_if_empty
  Push "Software\Classes\.$0"
  Call un.delete_key_if_empty
  Pop $0
  Pop $1
FunctionEnd

!macro REMOVE_PROG_ID id
  DeleteRegKey HKCU "Software\Classes\${id}"
!macroend

!macro REMOVE_OPEN_WITH ext id
  Push "${ext}"
  Push "${id}"
  Call un.remove_open_with
!macroend

!include "${DEFAULT_APPS}"

!macro HOOK_UNINSTALL
  DetailPrint "Removing the registration with Windows Default Apps"
  DeleteRegKey HKCU "${CAPABILITIES_KEY}"
  Push "Software\${PUBLISHER}\${PRODUCT}"
  Call un.delete_key_if_empty
  Push "Software\${PUBLISHER}"
  Call un.delete_key_if_empty
  !insertmacro DEFAULT_APPS_ENTRIES
  ReadRegStr $0 HKCU "Software\RegisteredApplications" "${PRODUCT}"
  ${If} $0 == "${CAPABILITIES_KEY}"
    DeleteRegValue HKCU "Software\RegisteredApplications" "${PRODUCT}"
  ${EndIf}
  ; SHCNE_ASSOCCHANGED, SHCNF_IDLIST
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!macroend

!macro HOOK_UNINSTALL_SECTIONS
  Section /o "un.Remove my settings and data" section_un_data
    DetailPrint "Removing settings, crash reports and web-view storage"
    RMDir /r "$APPDATA\${IDENTIFIER}"
    RMDir /r "$LOCALAPPDATA\${IDENTIFIER}"
  SectionEnd
!macroend

!macro HOOK_UNINSTALL_DESCRIPTIONS
  !insertmacro MUI_DESCRIPTION_TEXT ${section_un_data} "Settings, crash reports and web-view storage. Left in place unless ticked."
!macroend
