// The benchmark's floor: the least a Qt 6 Widgets program with Kestrova's
// contact window needs. A shown dialog with a list box in a group box, and
// nothing else: no sockets, no timers, no tray icon.

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QListWidget>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle("Floor");
    auto* group = new QGroupBox("Online contacts", &dialog);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(new QListWidget(group));
    auto* dialogLayout = new QVBoxLayout(&dialog);
    dialogLayout->addWidget(group);
    dialog.resize(300, 400);
    dialog.show();
    return application.exec();
}
