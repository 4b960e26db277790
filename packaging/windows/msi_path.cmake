# Puts the installer's folder on the system's PATH, which wixl cannot say:
# the Environment table's row (= set, - taken away again on removal, * the
# system's variable; [~] its value before, so the folder goes last) and the
# two standard actions that read it.
#   cmake -DMSIBUILD=msibuild -DMSI=varo.msi -P msi_path.cmake
execute_process(
  COMMAND ${MSIBUILD} ${MSI}
          -q "CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)"
          -q "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('PATH', '=-*PATH', '[~];[INSTALLDIR]', 'Program')"
          -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)"
          -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "msibuild could not put the PATH into ${MSI}")
endif()
