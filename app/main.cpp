#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvantimble"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Corvantimble"));
    window.setCentralWidget(new QLabel(QStringLiteral("Corvantimble"), &window));
    window.resize(800, 560);
    window.show();
    return app.exec();
}
