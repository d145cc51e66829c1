#pragma once
// TDataConvertView: the base of the views over a page's controls. Views register the control
// signals they listen to, so that loading a model into the controls can silence them.
#include <QObject>
#include <functional>
#include <string>
#include <vector>

class TDataConvertView {
  public:
    using TChangeEvent = std::function<void(QObject* sender)>;

    virtual ~TDataConvertView() = default;
    virtual bool Validate() { return true; }

    // Adds the key "<control name>.<event name>" for the control.
    void RegisterEvent(QObject* control, const std::string& eventName);
    // Silences the registered controls' signals until ResumeEvents.
    void SuspendEvents();
    void ResumeEvents();
    bool EventsSuspended() const { return FSuspended; }
    // Views call it from their controls' handlers.
    void Changed(QObject* sender);
    std::vector<std::string> RegisteredEvents() const;

    // Connects the control's signal to Changed and registers it under the event name.
    template <class Control, class Signal>
    void Listen(Control* control, Signal signal, const std::string& eventName) {
        QObject::connect(control, signal, &FContext, [this, control] { Changed(control); });
        RegisterEvent(control, eventName);
    }

    // The receiver for signal connections that must end with the view.
    QObject* Context() { return &FContext; }

    TChangeEvent OnChange;

  private:
    struct TEntry {
        std::string Key;
        QObject* Control;
        bool WasBlocked = false;
    };
    std::vector<TEntry> FEvents;
    bool FSuspended = false;
    QObject FContext;
};
