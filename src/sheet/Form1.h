#pragma once

#include "settings/ModIni.h"
#include "sheet/Calculation.h"
#include "sheet/ConfigurationSheet.h"

#include <QMainWindow>
#include <array>
#include <functional>

class AppearanceController;
class QAction;
class QKeyEvent;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QScrollBar;
class SheetRecovery;
class Skin;
class SkinLabel;

// The main window: the configuration sheet of 26 rows, the total and the
// advice, the command buttons and the menu bar.
class Form1 : public QMainWindow
{
    Q_OBJECT
public:
    enum class StartState {
        Normal,  // sys.ini found: appearance restored, catalogue loaded
        Created, // sys.ini was missing and the user let us create it
        Ended,   // sys.ini was missing and the user declined: the program ends
    };

    explicit Form1(QString programFolder, QWidget *parent = nullptr);
    ~Form1() override;

    // Start-up, run once before the window is first shown.
    StartState Load();

    // The commands.
    void Calculate();
    void ClearSheet();
    void ExportPuzzle();
    void ExportWord();
    void ShowPriceLookup();
    void ShowAbout();
    void ExitProgram();

    // The sheet's texts as they stand now.
    ConfigurationSheet snapshot() const;
    // Puts a whole sheet into the window (a sheet brought back or reopened).
    void showSheet(const ConfigurationSheet &sheet);
    // Reopens a text export into the sheet (given as the program's argument, or dropped on the
    // window); a file that is none is refused with a message, and the sheet stays as it was.
    void reopen(const QString &path);
    // What keeps the sheet safe from a crash while the program runs; null before Load().
    SheetRecovery *recovery() const { return m_recovery; }

    const CalculationValues &calculationValues() const { return m_values; }
    qint32 WordExportPhase = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSheet();
    void buildMenus();
    void loadCatalogue();
    void keepSheet();
    void announceResult();
    void runCommand(const std::function<void()> &command);
    void reportFailure(const CommandError &error);
    QWidget *controlFor(const CalculationInput &input) const;
    QAction *shortcutAction(const QKeyEvent *key) const;

    QString m_folder;
    ModIni m_ini;
    CalculationValues m_values;

    std::array<QComboBox *, kCategoryCount> m_models{};
    std::array<QLineEdit *, kCategoryCount> m_prices{};
    QLineEdit *m_quantity = nullptr;      // Text1
    QComboBox *m_discount = nullptr;      // Combo1
    QLineEdit *m_total = nullptr;         // Text28
    SkinLabel *m_classAdvice = nullptr;   // Label31
    SkinLabel *m_balanceAdvice = nullptr; // Label35
    QScrollBar *m_hueScroll = nullptr;    // VScroll1
    Skin *m_skin = nullptr;               // Skin1
    AppearanceController *m_appearance = nullptr;
    QList<QAction *> m_shortcutActions; // the menu items with a shortcut
    SheetRecovery *m_recovery = nullptr;
};
