// `gleaner download` of a whole sample blog (200 posts, one 300 KiB picture each, 20 ms delay
// per request, 5 workers), next to curl (`--parallel --parallel-max 5`) and aria2c (`-j5 -x1`)
// fetching the same 400 addresses (post pages and pictures); then gleaner alone with 15
// workers on 15 pictures of 20 MiB, and listing and downloading a blog of 10,000 posts. Prints
// wall time, CPU time and peak memory of each child process; asserts nothing. Loopback only.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// status is -1 when the child did not exit normally. wall counts seconds from just before fork
// until wait4 returns. cpu is the child's user plus system time. peakKiB is the child's ru_maxrss.
struct Figures {
    int status = -1;
    double wall = 0;
    double cpu = 0;
    long peakKiB = 0;
};

// The pointers point into each QByteArray's own buffer, so args must stay alive and unchanged for
// as long as the returned vector is used. The final nullptr ends the list, as exec expects.
std::vector<char *> Argv(std::vector<QByteArray> &args)
{
    std::vector<char *> argv;
    for (QByteArray &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

// Runs `args` in `folder` with stdout and stderr to /dev/null; measures it with wait4.
Figures Measure(std::vector<QByteArray> args, const QByteArray &folder)
{
    Figures f;
    std::vector<char *> argv = Argv(args);
    std::fflush(stdout); // the child must not print what is buffered here again
    const auto start = std::chrono::steady_clock::now();
    // The clock starts before fork, so wall time includes forking and exec as well as the run
    // itself.
    const pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        // A failed chdir and a failed exec both end the child with 127, so the parent reports exit
        // 127 rather than running the tool in the wrong folder.
        if (chdir(folder.constData()) != 0)
            _exit(127);
        // execvp searches PATH, which lets curl and aria2c be named without a folder.
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 blocks until this child ends and fills usage with that child's resource use alone.
    wait4(pid, &status, 0, &usage);
    f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A child killed by a signal is reported as -1.
    f.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Seconds and microseconds are summed separately; the microsecond sum may pass one million,
    // and the division turns it into seconds either way.
    f.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    f.peakKiB = usage.ru_maxrss;
    return f;
}

void Print(const char *name, const Figures &f)
{
    std::printf("%-34s exit %d  wall %7.2f s  cpu %6.2f s  peak %7ld KiB\n", name, f.status, f.wall,
                f.cpu, f.peakKiB);
}

void Ratio(const char *name, const Figures &a, const Figures &b)
{
    // Each figure of a is divided by the same figure of b, so 2.00 means a took twice as much. The
    // line is skipped when any figure of b is zero, for example a run too short to register CPU
    // time, so nothing divides by zero.
    if (b.wall > 0 && b.cpu > 0 && b.peakKiB > 0)
        std::printf("ratio %-28s wall %.2f  cpu %.2f  peak memory %.2f\n", name, a.wall / b.wall,
                    a.cpu / b.cpu, double(a.peakKiB) / double(b.peakKiB));
}

// A sample blog in a child process, its address read from its first output line.
struct Blog {
    // pid stays -1 when the pipe cannot be made; the destructor then kills nothing and Ok fails
    // because address is empty.
    pid_t pid = -1;
    QByteArray address;

    // With port 0 the sample blog is started on port 0, and the address it prints on its first
    // line gives the actual port.
    Blog(int posts, int delayMs, int pictureKib)
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        std::vector<QByteArray> args{SAMPLE_BLOG_PATH,
                                     "--port",
                                     "0",
                                     "--posts",
                                     QByteArray::number(posts),
                                     "--delay-ms",
                                     QByteArray::number(delayMs),
                                     "--picture-kib",
                                     QByteArray::number(pictureKib)};
        std::vector<char *> argv = Argv(args);
        std::fflush(stdout);
        pid = fork();
        if (pid == 0) {
            // Only stdout goes into the pipe; stderr is left unchanged.
            dup2(pipeFds[1], 1);
            close(pipeFds[0]);
            // execv does not search PATH, so SAMPLE_BLOG_PATH has to be a path to the program.
            execv(argv[0], argv.data());
            _exit(127);
        }
        // The parent closes its write end so that read reports end of file once the child's copies
        // close, instead of waiting forever when the child dies without printing a line.
        close(pipeFds[1]);
        QByteArray line;
        char c = 0;
        // Bytes are read one at a time and reading stops at the first newline, so nothing after
        // the address line is taken from the pipe.
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
            line.append(c);
        close(pipeFds[0]);
        // trimmed drops surrounding whitespace such as a trailing carriage return, which Ok's
        // prefix test would otherwise not notice.
        address = line.trimmed();
    }
    // SIGTERM followed by waitpid reaps the server. Each Blog in main goes out of scope before the
    // next one starts.
    ~Blog()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    // Matches only a loopback address on some port; an empty or partial line fails.
    bool Ok() const { return address.startsWith("http://127.0.0.1:"); }
};

// out is the save folder and is resolved relative to folder. Opening the folder afterwards is
// switched off so the run ends without side effects.
Figures Download(const Blog &blog, const QByteArray &folder, const QByteArray &out, int threads)
{
    return Measure({GLEANER_PATH, "download", blog.address, "--save", out, "--threads",
                    QByteArray::number(threads), "--without", "open-folder"},
                   folder);
}

// The addresses gleaner fetched: each album's picture from its marker under `out`, each post
// page from the list.
QStringList Addresses(const Blog &blog, const QTemporaryDir &work, const QByteArray &out,
                      Figures *listing)
{
    // Picture addresses come first in the list and post pages after them. main depends on this
    // order when it subtracts the post count.
    QStringList urls;
    // Searches every subfolder, including hidden files, for files named pic.tql.
    QDirIterator markers(work.filePath(QString::fromUtf8(out)), {QStringLiteral("pic.tql")},
                         QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (markers.hasNext()) {
        QFile marker(markers.next());
        if (marker.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = marker.readAll();
            // The marker bytes are taken as UTF-16 units in host byte order; an odd trailing byte
            // is dropped by the division by two.
            urls.append(QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()),
                                           bytes.size() / 2));
        }
    }
    QFile listOut(work.filePath(QStringLiteral("list.txt")));
    // The shell sends gleaner's stdout to list.txt inside the work folder. GLEANER_PATH is
    // single-quoted so a path with spaces stays one word. This separate list run is timed too.
    const Figures list =
        Measure({"/bin/sh", "-c",
                 QByteArray("'") + GLEANER_PATH + "' list " + blog.address + " > list.txt"},
                QFile::encodeName(work.path()));
    if (listing)
        *listing = list;
    // listOut was only named before the run and is opened here, after list.txt has been written.
    if (listOut.open(QIODevice::ReadOnly)) {
        for (const QByteArray &row : listOut.readAll().split('\n')) {
            const QList<QByteArray> fields = row.split('\t');
            // A row is number, name and post address separated by tabs. Rows with fewer than three
            // fields, such as the empty piece after the final newline, are skipped.
            if (fields.size() >= 3)
                urls.append(QString::fromUtf8(fields.at(2)));
        }
    }
    return urls;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Every run shares this folder, which is removed when main returns.
    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    const QByteArray folder = QFile::encodeName(work.path());

    {
        // 200 posts, one 300 KiB picture each, 20 ms per reply, 5 workers.
        Blog blog(200, 20, 300);
        if (!blog.Ok()) {
            std::fprintf(stderr, "sample-blog gave no address\n");
            return 1;
        }
        // gleaner runs first: the markers it saves decide which addresses curl and aria2c fetch
        // afterwards.
        const Figures gleaner = Download(blog, folder, "out", 5);
        const QStringList urls = Addresses(blog, work, "out", nullptr);

        QFile curlConfig(work.filePath(QStringLiteral("curl.cfg")));
        QFile ariaInput(work.filePath(QStringLiteral("aria.txt")));
        // Every curl output is written under curl/, so that folder is made before curl runs.
        QDir().mkpath(work.filePath(QStringLiteral("curl")));
        if (!curlConfig.open(QIODevice::WriteOnly) || !ariaInput.open(QIODevice::WriteOnly))
            return 1;
        // Address i is saved as file i by both tools, for example the third address as curl/2 and
        // aria/2. In the aria2c input file, an indented out= line sets the file name for the
        // address above it.
        for (int i = 0; i < urls.size(); ++i) {
            curlConfig.write("url = \"" + urls.at(i).toUtf8() + "\"\n");
            curlConfig.write("output = \"curl/" + QByteArray::number(i) + "\"\n");
            ariaInput.write(urls.at(i).toUtf8() + "\n  out=" + QByteArray::number(i) + "\n");
        }
        curlConfig.close();
        ariaInput.close();
        const Figures curl = Measure(
            {"curl", "--silent", "--parallel", "--parallel-max", "5", "--config", "curl.cfg"},
            folder);
        const Figures aria = Measure({"aria2c", "--quiet", "-j5", "-x1", "-i", "aria.txt", "-d",
                                      "aria", "--allow-overwrite=true",
                                      "--auto-file-renaming=false", "--file-allocation=none"},
                                     folder);

        std::printf("sample blog: 200 posts, one 300 KiB picture each, 20 ms delay per request\n");
        // The picture count assumes the list returned exactly 200 post rows, one for each post.
        std::printf("pictures saved by gleaner: %d; addresses fetched by curl and aria2c: %d\n",
                    int(urls.size()) - 200, int(urls.size()));
        Print("gleaner download (5 workers)", gleaner);
        Print("curl --parallel-max 5", curl);
        Print("aria2c -j5 -x1", aria);
        Ratio("gleaner/curl:", gleaner, curl);
        Ratio("gleaner/aria2c:", gleaner, aria);
        std::printf("(gleaner's figures include listing the blog: the archive page and one "
                    "archive call; curl and aria2c get the addresses ready-made)\n\n");
    }
    {
        // 15 workers on 15 pictures of 20 MiB.
        Blog blog(15, 0, 20 * 1024);
        if (!blog.Ok())
            return 1;
        // Runs with no delay and as many workers as pictures, so all 15 large downloads can
        // overlap.
        const Figures big = Download(blog, folder, "big", 15);
        std::printf("sample blog: 15 posts, one 20 MiB picture each, no delay\n");
        Print("gleaner download (15 workers)", big);
        std::printf("\n");
    }
    {
        // A big blog: 10,000 posts with small pictures.
        Blog blog(10000, 0, 0);
        if (!blog.Ok())
            return 1;
        Figures listing;
        // The download is timed first. Addresses then times a separate list run of the same blog,
        // which fills listing.
        const Figures all = Download(blog, folder, "many", 5);
        const QStringList urls = Addresses(blog, work, "many", &listing);
        std::printf("sample blog: 10000 posts, one small picture each, no delay\n");
        // 10000 is subtracted because each of the 10,000 posts contributes one listed post
        // address.
        std::printf("pictures saved by gleaner: %d\n", int(urls.size()) - 10000);
        Print("gleaner list", listing);
        Print("gleaner download (5 workers)", all);
    }
    return 0;
}
