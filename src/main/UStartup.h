#pragma once
// The start-up modules, in their fixed order: logging, config.ini, the launch setting and the
// registration of the per-kind class sets.
void RunStartupModules();
