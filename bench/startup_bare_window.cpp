// The floor of the start-up benchmark: a bare Qt window showing one label, nothing else.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(1180, 760);
    window.setCentralWidget(new QLabel(QStringLiteral("Opening the shared database\u2026")));
    window.show();
    return application.exec();
}
