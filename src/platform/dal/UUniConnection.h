#pragma once
// TUniConnection: one connection of the data access layer, to the database of its provider.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dal/UDalProvider.h"

class TUniDataSet;

class TUniConnection {
  public:
    TUniConnection() = default;
    ~TUniConnection();
    TUniConnection(const TUniConnection&) = delete;
    TUniConnection& operator=(const TUniConnection&) = delete;

    // Settings, read by the provider on Connect.
    std::string ProviderName;
    std::string Server;
    int Port = 0;
    std::string Database;
    std::string Username;
    std::string Password;
    bool LoginPrompt = false;     // kept for callers; this layer never prompts
    TDalOptions SpecificOptions;  // "UseUnicode", "DriverVersion", ...

    // The settings above taken from another connection, to open a second one to its database.
    void AssignSettings(const TUniConnection& other);
    // Opens the provider's session; does nothing when already connected.
    void Connect();
    // Closes and unprepares the queries and metadata readers of this connection, rolls back an
    // open transaction and closes the session.
    void Disconnect();
    bool Connected() const { return FSession != nullptr; }
    // Empty when not connected.
    std::string ServerVersion();
    // What reads left out since the last call; empty unless the provider was asked to read past damage.
    std::vector<std::string> TakeSkipped();

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return FInTransaction; }

    // Safe from any thread: stops the statement running on this connection now (see
    // TDalSession::Cancel). False when not connected or the provider cannot.
    bool Cancel();

    // The open session; fails with "Connection is not opened" when not connected.
    TDalSession& Session();

  private:
    friend class TUniDataSet;
    std::unique_ptr<TDalSession> FSession;
    std::mutex FSessionLock;              // FSession's changes against Cancel from another thread
    std::vector<TUniDataSet*> FDataSets;  // attached, not owned
    bool FInTransaction = false;
};
