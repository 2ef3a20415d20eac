; The Windows installer of Praxel: a 64-bit NSIS installer in Russian that installs a deploy
; folder (the three programs, their libraries, Qt's plugins, the demo) for all users of the
; computer or for the current user only, with Start-menu shortcuts and an uninstaller that
; removes what it installed and nothing else.
;
;   makensis -V2 -DSOURCE_DIR=/abs/deploy [-DVERSION=1.0.0] [-DOUTFILE=/abs/praxel-1.0.0-setup.exe] praxel.nsi
;
; SOURCE_DIR and OUTFILE must be absolute: makensis works in this script's folder. VERSION
; defaults to the version in the top-level CMakeLists.txt, OUTFILE to
; praxel-VERSION-setup.exe beside the deploy folder.

Unicode true
; Debian's makensis makes 32-bit installers by default, which 64-bit-only Wine cannot run.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!ifndef SOURCE_DIR
  !error "Pass the deploy folder: makensis -DSOURCE_DIR=/absolute/folder praxel.nsi"
!endif
!if ! /FileExists "${SOURCE_DIR}/praxel.exe"
  !error "${SOURCE_DIR} holds no praxel.exe"
!endif
!if ! /FileExists "${SOURCE_DIR}/praxel-editor.exe"
  !error "${SOURCE_DIR} holds no praxel-editor.exe"
!endif
!if ! /FileExists "${SOURCE_DIR}/praxel-organiser.exe"
  !error "${SOURCE_DIR} holds no praxel-organiser.exe"
!endif
!ifndef VERSION
  !searchparse /file "${__FILEDIR__}/../../CMakeLists.txt" "project(praxel VERSION " VERSION " "
!endif
!ifndef OUTFILE
  !define OUTFILE "${SOURCE_DIR}/../praxel-${VERSION}-setup.exe"
!endif

!define PRODUCT "Praxel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Praxel"
!define UNINSTALLER "uninstall.exe"
!define START_MENU_FOLDER "$SMPROGRAMS\Praxel"
; The shortcuts' Russian names, as the programs describe themselves.
!define CLIENT_SHORTCUT "Praxel — тренажёр по кейсам"
!define EDITOR_SHORTCUT "Praxel — редактор разделов"
; As the desktop menu starts the client: in the learner's own training folder.
!define CLIENT_ARGUMENTS "--from-menu"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"

; For all users into Program Files when the user may, else (or when chosen) for the current user
; into the user's own programs folder. /AllUsers and /CurrentUser choose on the command line.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "Praxel"
; A second install goes where the first went, and in the same mode.
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_FUNCTION KeepCommandLineFolder
!define MULTIUSER_INSTALLMODEPAGE_SHOWUSERNAME
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh

!define MUI_ICON "${__FILEDIR__}/../../client/resources/icons/appicon.ico"
!define MUI_UNICON "${__FILEDIR__}/../../client/resources/icons/appicon.ico"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Russian"

; The installer's own version resource.
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileDescription" "Установка ${PRODUCT} ${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "LegalCopyright" "GPL-3.0-or-later"

LangString NoRightsToRemove ${LANG_RUSSIAN} "${PRODUCT} установлен для всех пользователей компьютера. Удалить его может только администратор."

; The lists of what is installed and removed, made from the deploy folder as this compiles.
!tempfile INSTALL_LIST
!tempfile UNINSTALL_LIST
!system 'bash "${__FILEDIR__}/nsis-file-lists" "${SOURCE_DIR}" "${INSTALL_LIST}" "${UNINSTALL_LIST}"' = 0

Var CommandLineFolder
Var UninstallerFolder
Var Registered

; MultiUser sets the default folder of each mode, over /D=; a folder given with /D= wins.
Function KeepCommandLineFolder
  ${If} $CommandLineFolder != ""
    StrCpy $INSTDIR $CommandLineFolder
  ${EndIf}
FunctionEnd

Function .onInit
  SetRegView 64
  ; $INSTDIR holds only what /D= gave, since the script names no InstallDir.
  StrCpy $CommandLineFolder $INSTDIR
  !insertmacro MULTIUSER_INIT
FunctionEnd

Section "Praxel" SecPraxel
  SectionIn RO
  Call RemovePreviousInstall
  SetOutPath "$INSTDIR"
  !include /CHARSET=UTF8 "${INSTALL_LIST}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  SetOutPath "$INSTDIR"
  CreateDirectory "${START_MENU_FOLDER}"
  CreateShortcut "${START_MENU_FOLDER}\${CLIENT_SHORTCUT}.lnk" "$INSTDIR\praxel.exe" "${CLIENT_ARGUMENTS}" \
      "$INSTDIR\praxel.exe" 0 SW_SHOWNORMAL "" "${CLIENT_SHORTCUT}"
  CreateShortcut "${START_MENU_FOLDER}\${EDITOR_SHORTCUT}.lnk" "$INSTDIR\praxel-editor.exe" "" \
      "$INSTDIR\praxel-editor.exe" 0 SW_SHOWNORMAL "" "${EDITOR_SHORTCUT}"

  Call RegisterUninstaller
SectionEnd

; An earlier install in the same folder is removed by its own uninstaller first, so that files
; the new version no longer has do not stay behind for ever.
Function RemovePreviousInstall
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
  ${AndIf} ${FileExists} "$INSTDIR\${UNINSTALLER}"
    DetailPrint "Удаление прежней версии из $INSTDIR"
    ; _?= runs it in place and waits for it, instead of from a copy in the temporary folder.
    ExecWait '"$INSTDIR\${UNINSTALLER}" /S _?=$INSTDIR'
  ${EndIf}
FunctionEnd

; Under "Programs and Features", in HKLM for all users or HKCU for the current user (SHCTX
; follows the install mode).
Function RegisterUninstaller
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Praxel developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\praxel.exe",0'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize ${SecPraxel} $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
FunctionEnd

Function un.onInit
  SetRegView 64
  ; The uninstaller removes the install it sits in: its own folder, whatever the registry says.
  StrCpy $UninstallerFolder $INSTDIR
  !insertmacro MULTIUSER_UNINIT
  StrCpy $INSTDIR $UninstallerFolder
  ; Its mode is the one whose registration names this folder. A folder that neither names (an
  ; older install that a later one into another folder took the registration from) loses only
  ; its files: the shortcuts and the registration are the other install's.
  StrCpy $Registered ""
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $2 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    StrCpy $Registered "yes"
    Call un.MultiUser.InstallMode.CurrentUser
  ${ElseIf} $2 == $INSTDIR
    StrCpy $Registered "yes"
    ${If} $MultiUser.Privileges != "Admin"
    ${AndIf} $MultiUser.Privileges != "Power"
      MessageBox MB_OK|MB_ICONSTOP "$(NoRightsToRemove)" /SD IDOK
      SetErrorLevel 5
      Quit
    ${EndIf}
    Call un.MultiUser.InstallMode.AllUsers
  ${EndIf}
  StrCpy $INSTDIR $UninstallerFolder
FunctionEnd

Section "Uninstall"
  !include /CHARSET=UTF8 "${UNINSTALL_LIST}"
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Without /r: a folder that still holds what someone put there stays, with it.
  RMDir "$INSTDIR"

  ${If} $Registered == "yes"
    Delete "${START_MENU_FOLDER}\${CLIENT_SHORTCUT}.lnk"
    Delete "${START_MENU_FOLDER}\${EDITOR_SHORTCUT}.lnk"
    RMDir "${START_MENU_FOLDER}"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd

!delfile "${INSTALL_LIST}"
!delfile "${UNINSTALL_LIST}"
