; handover.nsh: runs handover.exe from an NSIS installer and finishes its job.
;
; Use it in an ANSI installer (Unicode false), so that it runs on the
; Windows 95 family too:
;
;   !define HANDOVER_EXE "path\to\handover.exe"   ; on the build machine
;   !include "handover.nsh"
;   Function .onInit
;     !insertmacro HandoverFindGameFolder   ; $INSTDIR: the game's folder
;   FunctionEnd
;   Section
;     SetOutPath $INSTDIR
;     File "KNXSETUP.EXE"                   ; the setup tool the pass starts
;     WriteUninstaller "$INSTDIR\uninstall.exe" ; before the pass, which may abort
;     !insertmacro HandoverPass
;   SectionEnd
;   Section Uninstall
;     !insertmacro HandoverUndo
;   SectionEnd
;
; The macros keep $0 to $2 as they found them. Every registry access is in
; the 32-bit view, where the other product and the tool keep their keys on
; 64-bit Windows too.

!include LogicLib.nsh
!include WinVer.nsh

!define HANDOVER_SOURCE_KEY "SOFTWARE\Quelbrook Media\QM Games\Ironholder Warfare The Silver Ledger"
!define HANDOVER_EDITION_KEY "SOFTWARE\Kessmoor\Emberfall Windows 95 Edition"
!define HANDOVER_VENDOR_KEY "SOFTWARE\Kessmoor"
; Above the minute the pass waits for another pass's lock. nsExec counts it
; from the program's last output on standard output.
!define HANDOVER_TIMEOUT_MS 90000
!ifndef HANDOVER_EXE
  !define HANDOVER_EXE "handover.exe"
!endif

; For .onInit: sets $INSTDIR, unless given (/D=), to the folder the other
; product recorded (ef_folder). Where it recorded none, says so and ends the
; installer (exit code 2) before anything is written.
!macro HandoverFindGameFolder
  Push $0
  SetRegView 32
  ClearErrors
  ReadRegStr $0 HKLM "${HANDOVER_SOURCE_KEY}" "ef_folder"
  SetRegView lastused
  ${If} ${Errors}
  ${OrIf} $0 == ""
    MessageBox MB_OK|MB_ICONSTOP "Ironholder Warfare The Silver Ledger is not installed on this computer: install it first." /SD IDOK
    Pop $0
    Abort
  ${EndIf}
  ${If} $INSTDIR == ""
    StrCpy $INSTDIR $0
  ${EndIf}
  Pop $0
!macroend

; For the install section, once the game's files are in $INSTDIR: on the NT
; family, runs handover.exe there, hidden, and writes what it could not; on
; the 95 family, where the pass can't do its job, does the whole job itself.
; A pass that did nothing fails the install with its exit code.
!macro HandoverPass
  Push $0
  Push $1
  Push $2
  SetOutPath $INSTDIR
  ${If} ${IsNT}
    ; From the plug-ins folder, which goes when the installer ends: the pass
    ; works in the current folder, wherever the program lies.
    InitPluginsDir
    File "/oname=$PLUGINSDIR\handover.exe" "${HANDOVER_EXE}"
    !insertmacro _HandoverRun
    ; 33: another pass held the folder's lock for a minute; once more.
    ${If} $0 == 33
      !insertmacro _HandoverRun
    ${EndIf}
    ${If} $0 == "timeout"
      Delete "$PLUGINSDIR\handover.exe"
      MessageBox MB_OK|MB_ICONSTOP "handover.exe did not end within 90 seconds." /SD IDOK
      Abort
    ${EndIf}
    Delete "$PLUGINSDIR\handover.exe"
    ; 0: all its commands ran; 40: no folder on line 5 of reg.exe's listing.
    ; Either way a value may be missing (Vista's reg.exe, no reg.exe at all,
    ; no rights, a folder it refused): written here.
    ${If} $0 == "error"
      MessageBox MB_OK|MB_ICONSTOP "handover.exe could not be started." /SD IDOK
      Abort
    ${EndIf}
    ${IfNot} $0 == 0
    ${AndIfNot} $0 == 40
      MessageBox MB_OK|MB_ICONSTOP "handover.exe ended with exit code $0: nothing was done." /SD IDOK
      Abort
    ${EndIf}
    !insertmacro _HandoverWriteValues missing
  ${Else}
    !insertmacro _HandoverWriteValues all
    !insertmacro _HandoverWriteLaunchers
    Exec '"$INSTDIR\KNXSETUP.EXE"'
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
!macroend

; For the uninstall section: removes what a pass made in $INSTDIR and the
; registry, and the keys it leaves empty.
!macro HandoverUndo
  Delete "$INSTDIR\_EF95.LCF"
  Delete "$INSTDIR\EF95.LCF"
  Delete "$INSTDIR\_EF95.LCK"
  Delete "$INSTDIR\_EF95.LCH"
  SetRegView 32
  DeleteRegValue HKLM "${HANDOVER_EDITION_KEY}" "FolderPath"
  DeleteRegValue HKLM "${HANDOVER_EDITION_KEY}" "InstallPath"
  DeleteRegValue HKLM "${HANDOVER_EDITION_KEY}" "ShardlineInstalled"
  DeleteRegValue HKLM "${HANDOVER_EDITION_KEY}" "VexwallInstalled"
  DeleteRegKey /ifempty HKLM "${HANDOVER_EDITION_KEY}"
  DeleteRegKey /ifempty HKLM "${HANDOVER_VENDOR_KEY}"
  SetRegView lastused
!macroend

; Runs handover.exe hidden in the current folder and waits: $0 is its exit
; code, "timeout" or "error" (it could not be started).
!macro _HandoverRun
  nsExec::Exec /TIMEOUT=${HANDOVER_TIMEOUT_MS} '"$PLUGINSDIR\handover.exe"'
  Pop $0
!macroend

; Writes the four values: "all" of them, or those "missing". FolderPath and
; InstallPath only where the recorded folder is there, as the pass does.
!macro _HandoverWriteValues which
  SetRegView 32
  ClearErrors
  ReadRegStr $1 HKLM "${HANDOVER_SOURCE_KEY}" "ef_folder"
  ${IfNot} ${Errors}
  ${AndIf} ${FileExists} "$1\*.*"
    !insertmacro _HandoverWriteValue ${which} Str "FolderPath" "$1"
    !insertmacro _HandoverWriteValue ${which} Str "InstallPath" "$1\EF95.EXE"
  ${EndIf}
  !insertmacro _HandoverWriteValue ${which} DWORD "ShardlineInstalled" 1
  !insertmacro _HandoverWriteValue ${which} DWORD "VexwallInstalled" 1
  SetRegView lastused
!macroend

; A value of type Str or DWORD; "missing": only where the key lacks it.
!macro _HandoverWriteValue which type name data
  ClearErrors
  !if "${which}" == "missing"
    ReadReg${type} $2 HKLM "${HANDOVER_EDITION_KEY}" "${name}"
  !else
    SetErrors
  !endif
  ${If} ${Errors}
    WriteReg${type} HKLM "${HANDOVER_EDITION_KEY}" "${name}" "${data}"
  ${EndIf}
!macroend

; The master _EF95.LCF, kept where there is one already, and the live copy
; EF95.LCF made afresh from it: 120 bytes, four lines ended by CR LF.
!macro _HandoverWriteLaunchers
  ClearErrors
  ${IfNot} ${FileExists} "$INSTDIR\_EF95.LCF"
    FileOpen $1 "$INSTDIR\_EF95.LCF" w
    FileWrite $1 "RUN = . ef95.dat$\r$\n"
    FileWrite $1 "$\r$\n"
    FileWrite $1 "SKU1 = 4608  ${HANDOVER_EDITION_KEY}$\r$\n"
    FileWrite $1 "SKU2 = 28160 SOFTWARE\Kessmoor\KNXAPI$\r$\n"
    FileClose $1
  ${EndIf}
  Delete "$INSTDIR\EF95.LCF"
  ClearErrors
  CopyFiles /SILENT "$INSTDIR\_EF95.LCF" "$INSTDIR\EF95.LCF"
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "The launcher files could not be written in $INSTDIR." /SD IDOK
    Abort
  ${EndIf}
!macroend
