/*
 * Starts the Qt application, installs the Qt dialogs with the main form as their window, passes
 * the form the command-line arguments without the program name, offers recovery, then runs the
 * event loop.
 */
#include "platform/gui/qt_dialogs.h"
#include "shell/main_form.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Trelwin"));
    QApplication::setApplicationName(QStringLiteral("Zolt"));
    QtDialogs dialogs;
    DialogsScope scope(dialogs);

    TMainForm form;
    dialogs.setMainWindow(&form);
    form.show();
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    form.Start(arguments);
    form.OfferRecovery();
    return app.exec();
}
