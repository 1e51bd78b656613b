#pragma once
// Shared by the control kit's tests: screenshots into the build folder, a shown and active
// window to put widgets on, small in-memory datasets, and a catcher for the kit's errors.
#include "controls/editors/kvEdit.h"
#include "core/util/kvTypes.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/VectorRowProvider.h"

#include <gtest/gtest.h>
#include <memory>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace kvtest {

// Writes AWidget as build/screenshots/controls/<AName>.png.
inline void Shot(QWidget* AWidget, const QString& AName) {
    const QString dir = QStringLiteral(QT_TESTCASE_BUILDDIR "/../../screenshots/controls");
    QDir().mkpath(dir);
    AWidget->grab().save(dir + u'/' + AName + QStringLiteral(".png"));
}

// Opens ACombo's list with a click and picks the item at ARow with the keys, as a user does (a
// click into a list that has just opened is taken for the end of the opening click).
inline void PickComboItem(QComboBox* ACombo, int ARow) {
    QTest::mouseClick(ACombo, Qt::LeftButton);
    QAbstractItemView* view = ACombo->view();
    ASSERT_TRUE(view->isVisible());
    QTest::keyClick(view, Qt::Key_Home);
    for (int i = 0; i < ARow; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
}

// Clicks a radio button or check box on its mark (a click beside its text does nothing).
inline void ClickMark(QWidget* AButton) {
    QTest::mouseClick(AButton, Qt::LeftButton, {}, QPoint(8, AButton->height() / 2));
}

// A shown, active top-level window with a vertical layout and a spare line edit to move
// the focus to.
class Window {
public:
    Window() {
        widget.setWindowTitle(QStringLiteral("kit"));
        layout = new QVBoxLayout(&widget);
        spare = new QWidget(&widget);
        spare->setFocusPolicy(Qt::StrongFocus);
        spare->setObjectName("spare");
        layout->addWidget(spare);
    }
    template <class T> T* Add(T* AWidget) {
        layout->insertWidget(layout->count() - 1, AWidget);
        return AWidget;
    }
    void Show(int AWidth = 320) {
        widget.resize(AWidth, widget.sizeHint().height());
        widget.show();
        QApplication::setActiveWindow(&widget);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&widget));
    }
    // Moves the focus away (editors validate and post when they lose it).
    void Leave() {
        spare->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    QWidget widget;
    QVBoxLayout* layout;
    QWidget* spare;
};

// Collects what the kit reports instead of showing a message box.
class ErrorCatcher {
public:
    ErrorCatcher() {
        m_old = kv::TkvCustomEdit::ErrorHandler();
        kv::TkvCustomEdit::ErrorHandler() = [this](QWidget*, const QString& AMessage) {
            Messages << AMessage;
        };
    }
    ~ErrorCatcher() { kv::TkvCustomEdit::ErrorHandler() = m_old; }
    QStringList Messages;

private:
    kv::TkvCustomEdit::TkvErrorHandler m_old;
};

// Sets the default locale for one test.
class LocaleScope {
public:
    explicit LocaleScope(const char* AName) : m_old(QLocale()) {
        QLocale::setDefault(QLocale(QLatin1String(AName)));
    }
    ~LocaleScope() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};

using kv::Null;

// An opened dataset over rows held in memory, with a data source.
struct MemoryTable {
    MemoryTable(QVector<sqlclient::ColumnInfo> AColumns, QVector<kvdata::Row> ARows,
                const QString& AName = "T")
        : provider(std::make_shared<kvdata::VectorRowProvider>(std::move(AColumns), std::move(ARows))),
          dataSet(AName), source(&dataSet) {
        dataSet.setProvider(provider);
        dataSet.open();
    }
    std::shared_ptr<kvdata::VectorRowProvider> provider;
    kvdata::DataSet dataSet;
    kvdata::DataSource source;
};

// Work orders: ID int, Title varchar(30), Qty float, Done bit, Due datetime, Note text, Kind int.
inline std::unique_ptr<MemoryTable> WorkOrders() {
    using kvdata::makeColumn;
    return std::make_unique<MemoryTable>(
        QVector<sqlclient::ColumnInfo>{makeColumn("ID", "int", 0, "WO", true),
                                       makeColumn("Title", "varchar", 30), makeColumn("Qty", "float"),
                                       makeColumn("Done", "bit"), makeColumn("Due", "datetime"),
                                       makeColumn("Note", "text"), makeColumn("Kind", "int")},
        QVector<kvdata::Row>{{1, QString("Pump check"), 12.5, true, QDateTime(QDate(2026, 3, 1), QTime(0, 0)),
                              QString("Seal worn\nreplace soon"), 2},
                             {2, QString("Belt swap"), Null(), false, Null(), Null(), Null()}},
        "WorkOrders");
}

// Order kinds: ID int, Name varchar(20).
inline std::unique_ptr<MemoryTable> Kinds(int ARows = 3) {
    using kvdata::makeColumn;
    const QStringList names = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"};
    QVector<kvdata::Row> rows;
    for (int i = 0; i < ARows; ++i)
        rows.append({i + 1, names.value(i, QStringLiteral("Kind %1").arg(i + 1))});
    return std::make_unique<MemoryTable>(
        QVector<sqlclient::ColumnInfo>{makeColumn("ID", "int", 0, "Kinds", true),
                                       makeColumn("Name", "varchar", 20)},
        rows, "Kinds");
}

// Plants: Name varchar(20), Open int, Done int: three plants with open and done orders, for charts.
inline std::unique_ptr<MemoryTable> Plants() {
    using kvdata::makeColumn;
    return std::make_unique<MemoryTable>(
        QVector<sqlclient::ColumnInfo>{makeColumn("Name", "varchar", 20, "Plants", true),
                                       makeColumn("Open", "int"), makeColumn("Done", "int")},
        QVector<kvdata::Row>{{QString("Boiler"), 3, 5}, {QString("Pump"), 7, 1}, {QString("Fan"), 2, 2}},
        "Plants");
}

} // namespace kvtest
