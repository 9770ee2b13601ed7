; handover.nsh: runs handover.exe from an NSIS installer and finishes its job.
;
; Use it in an ANSI installer (Unicode false), so that it runs on the
; Windows 95 family too, built by NSIS 3.02 or later:
;
;   !define HANDOVER_EXE "path\to\handover.exe"   ; on the build machine
;   !include "handover.nsh"
;   RequestExecutionLevel admin             ; the values are under HKLM
;   Page instfiles                          ; no directory page (below)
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
; One folder for everything: the edition's files, the pass and the values
; all use the folder the other product recorded. The pass registers that
; folder whatever folder it runs in, and the edition's files belong beside
; the game's, so the installer has no directory page and
; HandoverFindGameFolder refuses any other folder given with /D=.
;
; The macros keep $0 to $5 as they found them; where one fails the install
; it shows what to do and ends the installer (Abort: exit code 2). Every
; registry access is in the 32-bit view, where the other product and the
; tool keep their keys on 64-bit Windows too.

!include LogicLib.nsh
!include WinVer.nsh

; SetRegView 32 breaks the registry calls on NT 4 and 2000 before NSIS 3.02.
!ifndef NSIS_PACKEDVERSION
  !define NSIS_PACKEDVERSION 0
!endif
!if ${NSIS_PACKEDVERSION} < 0x03002000
  !error "handover.nsh needs NSIS 3.02 or later"
!endif

!define HANDOVER_SOURCE_KEY "SOFTWARE\Quelbrook Media\QM Games\Ironholder Warfare The Silver Ledger"
!define HANDOVER_EDITION_KEY "SOFTWARE\Kessmoor\Emberfall Windows 95 Edition"
!define HANDOVER_VENDOR_KEY "SOFTWARE\Kessmoor"
; Above the minute the pass waits for another pass's lock, for each run of
; it; shorter only for the tests.
!ifndef HANDOVER_TIMEOUT_MS
  !define HANDOVER_TIMEOUT_MS 90000
!endif
!define /math HANDOVER_TIMEOUT_S ${HANDOVER_TIMEOUT_MS} / 1000
!ifndef HANDOVER_EXE
  !define HANDOVER_EXE "handover.exe"
!endif

; The message boxes, each saying what the user can do; $0 in a text is what
; it names (the recorded folder, an exit code, an error number, a value).
; docs/exit-codes-and-lines.md quotes them.
!define HANDOVER_TEXT_NOT_INSTALLED "Ironholder Warfare The Silver Ledger is not installed on this computer (it recorded no folder): install it first, then run this setup again."
!define HANDOVER_TEXT_NO_RIGHTS "This setup writes the game's values under HKEY_LOCAL_MACHINE, which needs administrator rights: run it again as an administrator."
!define HANDOVER_TEXT_LOOK_ALIKE "The name of the game's folder holds a letter that this setup can't read (it reads $0): reinstall Ironholder Warfare The Silver Ledger into a folder whose name has only letters of the language for non-Unicode programs (Control Panel, Region), or set that language to one that has the letter, then run this setup again."
!define HANDOVER_TEXT_NOT_THERE "The game's folder that Ironholder Warfare The Silver Ledger recorded, $0, isn't there: repair or reinstall Ironholder Warfare The Silver Ledger, then run this setup again."
!define HANDOVER_TEXT_OTHER_FOLDER "This setup installs into the game's folder, $0, and nowhere else: run it again without /D=."
!define HANDOVER_TEXT_NOT_STARTED "handover.exe could not be started (Windows error $0): make sure that no security program blocks it, then run this setup again."
!define HANDOVER_TEXT_TIMED_OUT "handover.exe did not end within ${HANDOVER_TIMEOUT_S} seconds and was stopped: close any box that Windows shows and any other setup of the game, then run this setup again."
!define HANDOVER_TEXT_EXIT_1 "handover.exe ended early and wrote nothing (exit code 1). The line it left on its hidden console said why, and the table of its lines in handover's README.txt says what to do; most often it is a tsl_temp.txt left in $INSTDIR: delete it, then run this setup again."
!define HANDOVER_TEXT_EXIT_33 "Another setup of the game held the game's folder (its lock _EF95.LCK) for two minutes (exit code 33): wait until it has ended, then run this setup again."
!define HANDOVER_TEXT_EXIT_101 "handover.exe found no console to write to and did nothing (exit code 101): run this setup again from the desktop, not as a service or scheduled task."
!define HANDOVER_TEXT_READ_ERROR "handover.exe could not read reg.exe's listing in $INSTDIR and wrote nothing (I/O error $0): check that drive (chkdsk), then run this setup again."
!define HANDOVER_TEXT_NOT_WRITTEN "The value $0 could not be written under HKEY_LOCAL_MACHINE\${HANDOVER_EDITION_KEY}: run this setup again as an administrator, or have that key opened to administrators."
!define HANDOVER_TEXT_NO_LAUNCHERS "The launcher files could not be written in $INSTDIR: make that folder writable, and its _EF95.LCF if there is one, then run this setup again."

; For .onInit, before anything is written: checks the account (on the NT
; family, an administrator) and the folder the other product recorded
; (ef_folder): recorded, read as it is, there; sets $INSTDIR to it.
!macro HandoverFindGameFolder
  Push $0
  Push $1
  ${If} ${IsNT}
    ; "Admin", "Power", "User" or "Guest" (the UserInfo plug-in's
    ; GetAccountType); HANDOVER_ACCOUNT_TYPE stands in for the tests.
    !ifdef HANDOVER_ACCOUNT_TYPE
      StrCpy $0 "${HANDOVER_ACCOUNT_TYPE}"
    !else
      UserInfo::GetAccountType
      Pop $0
    !endif
    ${If} $0 != "Admin"
      !insertmacro _HandoverFail "${HANDOVER_TEXT_NO_RIGHTS}"
    ${EndIf}
  ${EndIf}
  SetRegView 32
  ClearErrors
  ReadRegStr $0 HKLM "${HANDOVER_SOURCE_KEY}" "ef_folder"
  SetRegView lastused
  ${If} ${Errors}
  ${OrIf} $0 == ""
    !insertmacro _HandoverFail "${HANDOVER_TEXT_NOT_INSTALLED}"
  ${EndIf}
  ${If} ${IsNT}
    !insertmacro _HandoverReadAlike
    ${If} $1 != 1
      !insertmacro _HandoverFail "${HANDOVER_TEXT_LOOK_ALIKE}"
    ${EndIf}
  ${EndIf}
  ${IfNot} ${FileExists} "$0\*.*"
    !insertmacro _HandoverFail "${HANDOVER_TEXT_NOT_THERE}"
  ${EndIf}
  ${If} $INSTDIR != ""
    StrCpy $1 $0
    !insertmacro _HandoverDropTrailingBackslashes $1
    !insertmacro _HandoverDropTrailingBackslashes $INSTDIR
    ${If} $INSTDIR != $1
      !insertmacro _HandoverFail "${HANDOVER_TEXT_OTHER_FOLDER}"
    ${EndIf}
  ${EndIf}
  StrCpy $INSTDIR $0
  Pop $1
  Pop $0
!macroend

; For the install section, once the game's files are in $INSTDIR: on the NT
; family, runs handover.exe there, hidden, and writes what it could not; on
; the 95 family, where the pass can't do its job, does the whole job itself.
; A pass that did nothing fails the install, its box saying what to do.
!macro HandoverPass
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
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
    ; 0: all its commands ran; 40: no folder on line 5 of reg.exe's listing.
    ${Select} $0
    ${Case2} 0 40
    ${Case} 1
      !insertmacro _HandoverFail "${HANDOVER_TEXT_EXIT_1}"
    ${Case} 33
      !insertmacro _HandoverFail "${HANDOVER_TEXT_EXIT_33}"
    ${Case} 101
      !insertmacro _HandoverFail "${HANDOVER_TEXT_EXIT_101}"
    ${CaseElse}
      !insertmacro _HandoverFail "${HANDOVER_TEXT_READ_ERROR}"
    ${EndSelect}
    ; Either way a value may be missing or name the folder the game had
    ; before (Vista's reg.exe, no reg.exe at all, a folder it refused).
    !insertmacro _HandoverWriteValues missing
  ${Else}
    !insertmacro _HandoverWriteValues all
    !insertmacro _HandoverWriteLaunchers
    Exec '"$INSTDIR\KNXSETUP.EXE"'
  ${EndIf}
  Pop $5
  Pop $4
  Pop $3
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

; Shows `text` and ends the installer. With HANDOVER_BOX_LOG, a file, the
; text is also written there: the tests read a silent run's box in it.
!macro _HandoverFail text
  !ifdef HANDOVER_BOX_LOG
    FileOpen $9 "${HANDOVER_BOX_LOG}" w
    FileWrite $9 "${text}"
    FileClose $9
  !endif
  MessageBox MB_OK|MB_ICONSTOP "${text}" /SD IDOK
  Abort
!macroend

; $1 is 1 where $0, ef_folder as this ANSI installer read it, is the
; recorded text itself: read again as Unicode and compared unit by unit, since
; a letter the ANSI code page lacks is read as a look-alike (Omega for Ωmega
; under 1252), which would name another folder. NT family only.
!macro _HandoverReadAlike
  Push $2
  Push $3
  Push $4
  Push $5
  StrCpy $1 0
  ; KEY_QUERY_VALUE, in this 32-bit program's own view.
  System::Call 'advapi32::RegOpenKeyExW(p 0x80000002, w "${HANDOVER_SOURCE_KEY}", i 0, i 1, *p .r2) i .r5'
  ${If} $5 == 0
    System::Call '*(&w1024) p .r4'
    System::Call 'advapi32::RegQueryValueExW(p r2, w "ef_folder", p 0, p 0, p r4, *i 2048 r3) i .r5'
    System::Call 'advapi32::RegCloseKey(p r2)'
    ; $0 turned back into Unicode by the System plug-in (w), beside the value.
    ${If} $5 == 0
      System::Call 'ntdll::RtlCompareMemory(p r4, w r0, p r3) p .r5'
      ${If} $5 == $3
        StrCpy $1 1
      ${EndIf}
    ${EndIf}
    System::Free $4
  ${EndIf}
  Pop $5
  Pop $4
  Pop $3
  Pop $2
!macroend

; `var` without the backslashes at its end, for comparing folder names.
!macro _HandoverDropTrailingBackslashes var
  Push $2
  ${Do}
    StrCpy $2 ${var} "" -1
    ${If} $2 != "\"
      ${ExitDo}
    ${EndIf}
    StrCpy ${var} ${var} -1
  ${Loop}
  Pop $2
!macroend

; Runs handover.exe in $INSTDIR, in a new console of its own, hidden, and
; waits: $0 is its exit code. One still running after the time-out is ended
; and waited for, so that nothing of the pass runs on once the install has
; failed (nsExec's time-out on 32-bit Windows ends only its own helper).
!macro _HandoverRun
  ; STARTUPINFO: 68 bytes, STARTF_USESHOWWINDOW (1) with SW_HIDE (0).
  System::Call '*(i 68, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 1, i 0, i 0, i 0, i 0, i 0) p .r1'
  System::Call '*(i 0, i 0, i 0, i 0) p .r2'
  StrCpy $3 '"$PLUGINSDIR\handover.exe"'
  ; CREATE_NEW_CONSOLE (0x10), no handle inherited.
  System::Call 'kernel32::CreateProcessA(p 0, t r3, p 0, p 0, i 0, i 0x10, p 0, t "$INSTDIR", p r1, p r2) i .r0 ?e'
  Pop $5
  System::Free $1
  System::Call '*$2(p .r3, p .r4)'
  System::Free $2
  ${If} $0 == 0
    StrCpy $0 $5
    !insertmacro _HandoverFail "${HANDOVER_TEXT_NOT_STARTED}"
  ${EndIf}
  System::Call 'kernel32::CloseHandle(p r4)'
  System::Call 'kernel32::WaitForSingleObject(p r3, i ${HANDOVER_TIMEOUT_MS}) i .r0'
  ${If} $0 != 0
    System::Call 'kernel32::TerminateProcess(p r3, i 1)'
    System::Call 'kernel32::WaitForSingleObject(p r3, i -1)'
    System::Call 'kernel32::CloseHandle(p r3)'
    !insertmacro _HandoverFail "${HANDOVER_TEXT_TIMED_OUT}"
  ${EndIf}
  System::Call 'kernel32::GetExitCodeProcess(p r3, *i .r0)'
  System::Call 'kernel32::CloseHandle(p r3)'
!macroend

; Writes the four values: FolderPath and InstallPath from ef_folder as the
; pass writes them, whatever is there (the pass may have written them from
; the folder the game had before, or not at all); the two DWORDs, "all", or
; those "missing". Any write that fails fails the install.
!macro _HandoverWriteValues which
  SetRegView 32
  ; Read as it is, and there: HandoverFindGameFolder checked it.
  ReadRegStr $1 HKLM "${HANDOVER_SOURCE_KEY}" "ef_folder"
  !insertmacro _HandoverWriteValue all Str "FolderPath" "$1"
  !insertmacro _HandoverWriteValue all Str "InstallPath" "$1\EF95.EXE"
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
    ClearErrors
    WriteReg${type} HKLM "${HANDOVER_EDITION_KEY}" "${name}" "${data}"
    ${If} ${Errors}
      StrCpy $0 "${name}"
      !insertmacro _HandoverFail "${HANDOVER_TEXT_NOT_WRITTEN}"
    ${EndIf}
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
    !insertmacro _HandoverFail "${HANDOVER_TEXT_NO_LAUNCHERS}"
  ${EndIf}
!macroend
