#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace qm {

class DataFolder;
class DataStore;
class Prompter;
class TFrmAbout;

// Opens the data folder's databases. When the folder or its database is not
// there, asks through `prompter` whether to create one there: on No nothing
// is created and `declined` is set. Any failure is shown as the connection
// error. Null unless a store is open. `beforeAsking` runs before any message
// (the splash steps aside).
std::unique_ptr<DataStore> OpenOrOfferToCreate(const DataFolder& folder, Prompter& prompter,
                                               const std::function<void()>& beforeAsking = {},
                                               bool* declined = nullptr);

// The way from process start to a logged-in main window: the splash and its
// status texts, the database, the optional version check, the main window,
// and after its first showing the login, the clock and the template
// database. Returns the process exit code.
class Startup {
public:
    explicit Startup(Prompter& prompter) : m_prompter(prompter) {}
    int run();

private:
    // True when the operator chose to update: the program ends at once.
    bool checkForUpdate(DataStore& store, TFrmAbout& splash);
    // Restores a backup the operator chose, once the program let go of its
    // data, says how it went and starts the program again.
    int restoreAndRestart(std::unique_ptr<DataStore> store, const QString& file);

    Prompter& m_prompter;
};

} // namespace qm
