; A minimal installer around handover.nsh: it puts the setup tool in the
; other product's folder, runs the pass there and writes an uninstaller. No
; directory page: the edition goes into that folder and nowhere else.
;   makensis -DHANDOVER_EXE=path/handover.exe -DSETUP_TOOL=path/KNXSETUP.EXE
;            -DOUTFILE=emberfall-handover.exe example.nsi
Unicode false
!ifndef SETUP_TOOL
  !define SETUP_TOOL "KNXSETUP.EXE"
!endif
!ifndef OUTFILE
  !define OUTFILE "emberfall-handover.exe"
!endif
!include "handover.nsh"

Name "Emberfall Windows 95 Edition"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
ShowInstDetails show

Page instfiles
UninstPage instfiles

Function .onInit
  !insertmacro HandoverFindGameFolder
FunctionEnd

Section
  SetOutPath $INSTDIR
  File "/oname=KNXSETUP.EXE" "${SETUP_TOOL}"
  WriteUninstaller "$INSTDIR\uninstall-emberfall.exe"
  !insertmacro HandoverPass
SectionEnd

Section Uninstall
  !insertmacro HandoverUndo
  Delete "$INSTDIR\KNXSETUP.EXE"
  Delete "$INSTDIR\uninstall-emberfall.exe"
SectionEnd
