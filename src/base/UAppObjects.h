#pragma once
// The objects the application object publishes process-wide, for layers that cannot reach the
// application object itself. Set at start-up, cleared at shutdown; never owned here.
class TDBObjectFactory;
class TDBConvertObjectFactory;
class TSessionObjectFactory;

struct TAppObjects {
    TSessionObjectFactory* SessionObjectFactory = nullptr;
    TDBObjectFactory* SourceFactory = nullptr;
    TDBObjectFactory* DestFactory = nullptr;
    TDBConvertObjectFactory* SourceConvertFactory = nullptr;
    TDBConvertObjectFactory* DestConvertFactory = nullptr;
    bool GUIRunning = false;  // set by the window-mode run
};

TAppObjects& AppObjects();
// True when the application object exists and runs in window mode.
inline bool IsGUIRunning() {
    return AppObjects().GUIRunning;
}
