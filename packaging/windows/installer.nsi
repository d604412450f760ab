; The Windows installer of the editor and the tool. tools/build-windows.sh --editor makes it:
;   makensis -DSTAGE=<folder of the files> -DFILES=<files.nsh> -DOUTFILE=<setup.exe> -DVERSION=<x.y.z>
; FILES is written by the build: one "File" line per installed file (into the right
; SetOutPath) and the matching "Delete" lines under the macro UninstallFiles, so the
; uninstaller removes what it installed and nothing else.
; A 64-bit installer, as the programs it installs are.
Target amd64-unicode
SetCompressor /SOLID lzma
!include "x64.nsh"

!define APP "Corvanta Model Editor"
!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\CorvantaModelEditor"
!define EXE "corvanta-model-editor.exe"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP}"
InstallDirRegKey HKLM "${KEY}" "InstallLocation"
RequestExecutionLevel admin
BrandingText "${APP} ${VERSION}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

!macro Association ext class description
  WriteRegStr HKLM "Software\Classes\${ext}" "" "${class}"
  WriteRegStr HKLM "Software\Classes\${class}" "" "${description}"
  WriteRegStr HKLM "Software\Classes\${class}\DefaultIcon" "" "$INSTDIR\${EXE},0"
  WriteRegStr HKLM "Software\Classes\${class}\shell\open\command" "" '"$INSTDIR\${EXE}" "%1"'
!macroend

; An extension stays another program's if it has become so since.
!macro Dissociation ext class
  ReadRegStr $0 HKLM "Software\Classes\${ext}" ""
  StrCmp $0 "${class}" 0 +2
  DeleteRegKey HKLM "Software\Classes\${ext}"
  DeleteRegKey HKLM "Software\Classes\${class}"
!macroend

!include "${FILES}"

Function .onInit
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Install"
  !insertmacro InstallFiles
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\${APP}"
  CreateShortcut "$SMPROGRAMS\${APP}\${APP}.lnk" "$INSTDIR\${EXE}"
  CreateShortcut "$SMPROGRAMS\${APP}\User Guide.lnk" "$INSTDIR\doc\user-guide.html"
  !insertmacro Association ".x" "CorvantaModelEditor.x" "DirectX model"
  !insertmacro Association ".xsi" "CorvantaModelEditor.xsi" "dotXSI model"
  ; Explorer reads the associations again.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  WriteRegStr HKLM "${KEY}" "DisplayName" "${APP}"
  WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKLM "${KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  !insertmacro UninstallFiles
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${APP}\${APP}.lnk"
  Delete "$SMPROGRAMS\${APP}\User Guide.lnk"
  RMDir "$SMPROGRAMS\${APP}"
  !insertmacro Dissociation ".x" "CorvantaModelEditor.x"
  !insertmacro Dissociation ".xsi" "CorvantaModelEditor.xsi"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  DeleteRegKey HKLM "${KEY}"
SectionEnd
