#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    out << "quillon: controls the Tor daemon that Quillon started.\n";
    return 0;
}
