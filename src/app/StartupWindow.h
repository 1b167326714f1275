#pragma once

#include <QWidget>

namespace qm {

class DataStore;

// Shows which database the program opened and what it holds. Stands in
// for the main window until that window exists.
class StartupWindow : public QWidget {
    Q_OBJECT
public:
    explicit StartupWindow(DataStore& store, QWidget* parent = nullptr);
};

} // namespace qm
