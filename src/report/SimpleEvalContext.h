#pragma once

#include "report/EvalContext.h"

#include <QHash>
#include <QList>
#include <QVariantMap>

namespace qm::report {

class ReportVariables;

// An EvalContext over rows held in memory: each dataset has its rows and a
// current row; aggregates run over all rows of the dataset. For tests, the
// command line and small jobs. Dataset and field names compare without case
// (templates print the line remark as "B.Bz" from the column "B.bz").
class SimpleEvalContext : public EvalContext {
public:
    explicit SimpleEvalContext(const ReportVariables* variables = nullptr) : m_variables(variables) {}

    void setDataset(const QString& name, const QList<QVariantMap>& rows);
    // False when there is no such dataset or row.
    bool setCurrentRow(const QString& dataset, int row);

    QVariant field(const QString& dataset, const QString& field) const override;
    QVariant variable(const QString& name) const override;
    QVariant aggregate(AggregateKind kind, const QString& dataset, const QString& field) const override;

    int page = 1;
    int pages = 1;
    int line = 0;
    QString copy;
    QDateTime moment = QDateTime::currentDateTime();
    const ChineseConverter* converter = nullptr;

    int pageNumber() const override { return page; }
    int totalPages() const override { return pages; }
    int lineNumber() const override { return line; }
    QString copyName() const override { return copy; }
    QDateTime now() const override { return moment; }
    const ChineseConverter& chineseConverter() const override;

private:
    struct Dataset {
        QList<QVariantMap> rows;
        int current = 0;
    };
    const Dataset* find(const QString& name) const;
    static QVariant valueOf(const QVariantMap& row, const QString& field);

    const ReportVariables* m_variables;
    QHash<QString, Dataset> m_datasets; // keyed by the case-folded name
};

} // namespace qm::report
