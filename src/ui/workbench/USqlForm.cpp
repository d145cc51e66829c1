#include "ui/workbench/USqlForm.h"
