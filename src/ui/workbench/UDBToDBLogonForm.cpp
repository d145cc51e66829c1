#include "ui/workbench/UDBToDBLogonForm.h"
