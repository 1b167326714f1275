#pragma once

namespace qm {

class DataStore;
class Prompter;
class TFrmAbout;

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

    Prompter& m_prompter;
};

} // namespace qm
