#pragma once
// TDBFacade: what the main window asks of one database: log it off, is it connected, its name.
#include <string>

class TDBObjectFactory;

class TDBFacade {
  public:
    explicit TDBFacade(TDBObjectFactory* factory) : FFactory(factory) {}
    // Disconnects the logon (and its SSH tunnel); true when the connection is then closed.
    bool Logoff();
    bool IsConnected() const;
    std::string DatabaseName() const;

  private:
    TDBObjectFactory* FFactory;  // not owned
};
