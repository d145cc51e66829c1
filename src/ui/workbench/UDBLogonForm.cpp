#include "ui/workbench/UDBLogonForm.h"
