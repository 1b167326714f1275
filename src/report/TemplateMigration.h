#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

namespace qm::report {

// Brings the JSON of a template written by an older version of the format up
// to the current one before it is read. Each step takes version n to n + 1;
// a change of the format adds a step and raises CurrentVersion.
class TemplateMigration {
public:
    static constexpr int CurrentVersion = 1;
    using Step = std::function<void(QJsonObject& root)>;

    // Upgrades with the program's own steps.
    static bool upgrade(QJsonObject& root, QString* error);
    // steps[i] takes version i + 1 to i + 2; afterwards "version" is currentVersion.
    // Refuses versions newer than currentVersion and versions below 1.
    static bool upgrade(QJsonObject& root, const QList<Step>& steps, int currentVersion, QString* error);
};

} // namespace qm::report
