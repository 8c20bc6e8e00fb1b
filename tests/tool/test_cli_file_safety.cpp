// No run of the tool, failed, interrupted or mistyped, loses or damages a
// file. One row per rule: the command, the file-system situation it meets,
// the exit status, the whole of standard error and the files afterwards. Runs
// the built tool on real files, FIFOs and a pseudo-terminal, and sends real
// signals to it. '@' in names and messages stands for the row's folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "tool_runner.h"
#include "tool_test_util.h"

using namespace vframe_tool;
using namespace vframe_tool_test;

namespace {

// The conventional unprivileged id on Linux, used here as user and as group. A file handed to it
// with chown is one the tool may still write after its child process has given up root.
constexpr uid_t kNobody = 65534;

// Runs in_child in the child before exec.
RunOptions child_runs(std::function<void()> in_child) {
    // The function runs in the child, so what it changes there (user, file size limit, ignored
    // signals, descriptors 0 and 1) carries through exec into the tool, while the test process
    // keeps its own state.
    RunOptions how;
    how.in_child = std::move(in_child);
    return how;
}

// Standard input (and output, when stdout_too) through pipes that the test
// holds while the child runs.
RunOptions through_pipes(bool stdout_too, std::function<void()> in_child,
                         std::function<void(pid_t, int, int)> meanwhile) {
    // meanwhile receives the child's process id, then the test's end of the pipe into its standard
    // input, then the end that reads its standard output. Callers that pass false for stdout_too
    // leave that last argument unused.
    RunOptions how;
    how.stdin_is_pipe = true;
    how.stdout_is_pipe = stdout_too;
    how.in_child = std::move(in_child);
    how.meanwhile = std::move(meanwhile);
    return how;
}

// The search resumes behind the inserted text, so a replacement that itself contains the searched
// text is not replaced again. With "@" and "/t", "@/a @/b" becomes "/t/a /t/b". The searched text
// must not be empty: it would match at every position and the loop would not end.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// A pipe may accept part of the data, so each turn continues at the first unsent byte. An error
// ends the function silently; callers notice it through the checks on what the tool produced.
void write_all(int fd, const std::string& data) {
    for (std::size_t done = 0; done < data.size();) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// Reads until the end of the stream, which a pipe or FIFO reports once every writer has closed its
// end, or until an error. On a blocking descriptor this waits as long as a writer is still open.
std::string read_all(int fd) {
    std::string out;
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, n);
    return out;
}

// Waits (up to five seconds) until the folder holds a temporary entry of a run.
bool wait_for_temporary(const TempDir& dir) {
    for (int i = 0; i < 500; ++i) {
        // rfind with position 0 can match at the start alone, which makes it a prefix test. The
        // same idiom picks rows by name further down. The prefix fits both kinds of temporary
        // entry, a file for a single output and a folder for a numbered pattern.
        for (const auto& name : dir.list())
            if (name.rfind(".vframe-", 0) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Follows symbolic links, so a link to a device reports the device. The structure starts zeroed:
// when stat fails the mode stays 0, and checks such as S_ISFIFO or S_ISCHR come out false.
struct stat stat_of(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st;
}

// lstat looks at the link itself where stat would look at its target, so a dangling link still
// counts. A name that does not exist gives false.
bool is_symlink(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

using Names = std::vector<std::string>;

// Supplies the expected streams that the rows compare files with. They come from the tool itself,
// so these tests judge which file receives the bytes and what happens to the others, while the
// picture content is checked just by size and by being different when flipped back.
class FileSafety : public ::testing::Test {
protected:
    // GoogleTest runs this before each test of the fixture, and a failed ASSERT here keeps the
    // test body from running with empty expectations.
    void SetUp() override {
        // What the tool writes for testsrc:8x8:2 flipped, made once on a plain file.
        TempDir scratch;
        ASSERT_EQ(
            run_vframe({"flip", "testsrc:8x8:2", scratch / "f.y4m", "--vertical", "-q"}).status, 0);
        flipped = read_file(scratch / "f.y4m");
        // Each frame is the 6 bytes of "FRAME\n" plus 96 bytes of 8x8 picture in 4:2:0: 64 for
        // luma and 16 for each of the two chroma planes. With the 39-byte header, two frames make
        // 39 + 2 * 102 = 243 bytes.
        ASSERT_EQ(flipped.size(),
                  2 * (6 + 96) + std::string("YUV4MPEG2 W8 H8 F25:1 Ip A1:1 C420jpeg\n").size());
        // Cutting the last 102 bytes, one whole frame with its marker, leaves 141 bytes: a valid
        // beginning of a stream after which a reader still expects more.
        header_and_frame = flipped.substr(0, flipped.size() - 102);
        ASSERT_EQ(
            run_vframe({"flip", scratch / "f.y4m", scratch / "u.y4m", "--vertical", "-q"}).status,
            0);
        unflipped = read_file(scratch / "u.y4m");
        ASSERT_EQ(unflipped.size(), flipped.size());
        // The picture must not look the same upside down. If it did, a run that copied its input
        // without flipping would pass the comparisons with unflipped.
        ASSERT_NE(unflipped, flipped);
    }
    std::string flipped;           // flip testsrc:8x8:2 --vertical
    std::string unflipped;         // the same flipped back
    std::string header_and_frame;  // its header and first frame
};

// The '@' in args and message stays until the loop knows the row's folder and puts its path in.
// situation runs before the tool and afterwards behind it; either may be null when there is
// nothing to prepare or to check.
struct Row {
    // More than a label: the loop compares the beginning of some names to add a setup or a check
    // that needs the row's folder or open descriptors. Renaming such a row without changing the
    // matching prefix silently drops that part.
    const char* name;  // rule: situation
    std::function<void(TempDir&)> situation;
    std::vector<std::string> args;
    RunOptions how;
    int status;
    std::string message;  // all of standard error
    std::function<void(TempDir&)> afterwards;
};

// The rows are collected first and run afterwards by one loop, each in a fresh folder. The lambdas
// capture locals by reference, so everything they use has to be declared before the lists and live
// until the loop ends.
TEST_F(FileSafety, EveryRuleOnRealFilesFifosTerminalsAndSignals) {
    const bool root = getuid() == 0;
    // Rows are built before any folder exists, so a callback that gets no TempDir argument reads
    // the folder through this pointer when it runs. The loop sets it at the start of each row.
    const TempDir* current = nullptr;  // the folder of the row being run
    const std::string old = "earlier good output\n";
    // As the name already fills the limit, a temporary name formed by adding characters to it
    // would be too long to create. The row that uses it expects the run to succeed all the same.
    const std::string long_name = std::string(251, 'n') + ".y4m";  // 255 bytes, the limit
    // A node of its own for /dev/null's device, so that a fault replaces
    // nothing the machine needs; without the right to make one, a link to
    // /dev/null, which only root could replace.
    auto null_device = [](TempDir& d) {
        const std::string node = d / "null";
        const bool made = mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
        // Making the node is not proof that it works: on a file system mounted with nodev, mknod
        // can succeed while opening the device is refused. Opening it for writing settles which
        // case applies.
        const int usable = made ? open(node.c_str(), O_WRONLY) : -1;  // nodev mounts
        if (usable >= 0) close(usable);
        if (usable < 0) {
            // A node that exists but cannot be opened still occupies the name, and symlink would
            // fail on it. When mknod made nothing, this unlink has nothing to remove and its
            // result does not matter.
            unlink(node.c_str());
            ASSERT_EQ(symlink("/dev/null", node.c_str()), 0);
        }
    };
    std::vector<Row> rows = {
        {"1 one name is not taken as OUT",
         [&](TempDir& d) { write_file(d / "holiday.y4m", flipped); },
         {"rotate", "@/holiday.y4m", "--angle", "90"},
         {},
         2,
         "vframe: rotate: missing OUT: give IN OUT (IN may be testsrc, the built-in test picture; "
         "see vframe rotate --help)\n",
         [&](TempDir& d) {
             EXPECT_EQ(d.list(), Names{"holiday.y4m"});
             // The comparison sits inside EXPECT_TRUE, so a mismatch does not print two binary
             // streams into the log, as EXPECT_EQ would. Other checks of video data here do the
             // same.
             EXPECT_TRUE(read_file(d / "holiday.y4m") == flipped);
         }},
        {"2 a FIFO is written into, its reader gets the stream",
         [&](TempDir& d) { ASSERT_EQ(mkfifo((d / "pipe.y4m").c_str(), 0644), 0); },
         {"flip", "testsrc:8x8:2", "@/pipe.y4m", "--vertical", "-q"},
         {},
         0,
         "",
         [&](TempDir& d) {
             // A tool that wrote a temporary file and renamed it over the output would leave a
             // regular file under this name. The bytes cannot be read back from the folder, so the
             // loop compares what the FIFO's reader received.
             EXPECT_TRUE(S_ISFIFO(stat_of(d / "pipe.y4m").st_mode));
             EXPECT_EQ(d.list(), Names{"pipe.y4m"});
         }},
        {"2 a character device is written into, not replaced",
         null_device,
         {"flip", "testsrc:8x8:2", "@/null", "--vertical", "--format", "y4m", "-q"},
         {},
         0,
         "",
         [&](TempDir& d) { EXPECT_TRUE(S_ISCHR(stat_of(d / "null").st_mode)); }},
        // -r applies to Y4M output alone.
        {"2 a character device whose name tells no format takes Y4M",
         null_device,
         {"flip", "testsrc:8x8:2", "@/null", "--vertical", "-r", "30"},
         {},
         0,
         "vframe: wrote 2 frames 8x8 to @/null\n",
         [&](TempDir& d) { EXPECT_TRUE(S_ISCHR(stat_of(d / "null").st_mode)); }},
        {"2 /dev/stdout writes into standard output, a file opened for append",
         [&](TempDir& d) { write_file(d / "log.y4m", old); },
         {"flip", "testsrc:8x8:2", "/dev/stdout", "--vertical", "--format", "y4m", "-q"},
         {},
         0,
         "",
         [&](TempDir& d) {
             // On Linux this name is a link to the process's own descriptor 1. Run as root, a tool
             // that replaced its output would have swapped the link in /dev for a file.
             EXPECT_TRUE(is_symlink("/dev/stdout"));
             // The older text must still come first: truncating the file or writing from its start
             // would lose it.
             EXPECT_TRUE(read_file(d / "log.y4m") == old + flipped);
         }},
        {"2 a direct output that is a terminal is refused",
         nullptr,
         {"flip", "testsrc:8x8:2", "/dev/stdout", "--vertical", "--format", "y4m"},
         {},
         2,
         "vframe: refusing to write video to a terminal: redirect standard output or name an "
         "output file\n",
         nullptr},
        {"3 a file of several names is written in place: every name sees the new contents",
         [&](TempDir& d) {
             write_file(d / "a.y4m", old);
             // Both names now lead to one inode. The tool is given b.y4m, and the check reads
             // a.y4m to see whether the other name got the new contents too.
             ASSERT_EQ(link((d / "a.y4m").c_str(), (d / "b.y4m").c_str()), 0);
         },
         {"flip", "testsrc:8x8:2", "@/b.y4m", "--vertical", "-q"},
         {},
         0,
         "",
         [&](TempDir& d) {
             EXPECT_TRUE(read_file(d / "a.y4m") == flipped);
             // Renaming a new file over b.y4m would give that name an inode of its own and leave
             // a.y4m with the old contents.
             EXPECT_EQ(stat_of(d / "a.y4m").st_ino, stat_of(d / "b.y4m").st_ino);
             EXPECT_EQ(d.list(), (Names{"a.y4m", "b.y4m"}));
         }},
        {"3 a replaced file keeps its mode and owner; a symlink's target is updated",
         [&](TempDir& d) {
             ASSERT_EQ(mkdir((d / "real").c_str(), 0755), 0);
             write_file(d / "real/out.y4m", old);
             // Set explicitly, as the mode that write_file leaves depends on the umask. 0600 is
             // also narrower than the usual mode of a new file, so a replacement that forgot to
             // copy it would show.
             ASSERT_EQ(chmod((d / "real/out.y4m").c_str(), 0600), 0);
             if (root) {
                 ASSERT_EQ(chown((d / "real/out.y4m").c_str(), kNobody, kNobody), 0);
             }
             ASSERT_EQ(symlink("real/out.y4m", (d / "link.y4m").c_str()), 0);
             // Unused by the row's own run. The check below starts a second run through this link,
             // whose target does not exist until then.
             ASSERT_EQ(symlink("real/new.y4m", (d / "new.y4m").c_str()), 0);  // dangling
         },
         {"flip", "testsrc:8x8:2", "@/link.y4m", "--vertical", "-q"},
         {},
         0,
         "",
         [&](TempDir& d) {
             EXPECT_TRUE(is_symlink(d / "link.y4m"));
             EXPECT_TRUE(read_file(d / "real/out.y4m") == flipped);
             const struct stat st = stat_of(d / "real/out.y4m");
             // The mask keeps the permission, set-id and sticky bits and drops the file type,
             // which st_mode holds as well.
             EXPECT_EQ(st.st_mode & 07777, 0600u);
             if (root) {
                 EXPECT_EQ(st.st_uid, kNobody);
             }
             // Listed before the second run adds new.y4m to the same folder, so a single name also
             // shows that no temporary entry stayed beside the target.
             EXPECT_EQ(d.list("real"), Names{"out.y4m"});
             // A link that points nowhere yet gets its target made, and stays a link.
             ASSERT_EQ(
                 run_vframe({"flip", "testsrc:8x8:2", d / "new.y4m", "--vertical", "-q"}).status,
                 0);
             EXPECT_TRUE(is_symlink(d / "new.y4m"));
             EXPECT_TRUE(read_file(d / "real/new.y4m") == flipped);
         }},
    };
    if (root) {
        // The user-rights rows run the tool as nobody.
        const auto as_nobody = [] {
            // The group has to change first, because after setuid the process no longer has the
            // right to change it. If either call fails the child leaves with 126, a status no row
            // expects, instead of running the tool as root and passing for the wrong reason.
            if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
        };
        rows.push_back({"3 an existing output the user may not write is an error",
                        [&](TempDir& d) {
                            // Everyone may write the folder, so nobody could replace the file by a
                            // rename. The refusal therefore has to come from the rights of the
                            // file itself, which root owns with mode 0644.
                            chmod(d.path().c_str(), 0777);
                            write_file(d / "theirs.y4m", old);
                            chmod((d / "theirs.y4m").c_str(), 0644);
                        },
                        {"flip", "testsrc:8x8:2", "@/theirs.y4m", "--vertical", "-q"},
                        child_runs(as_nobody),
                        1,
                        "vframe: cannot write @/theirs.y4m: Permission denied\n",
                        [&](TempDir& d) {
                            EXPECT_EQ(read_file(d / "theirs.y4m"), old);
                            EXPECT_EQ(d.list(), Names{"theirs.y4m"});
                        }});
        rows.push_back({"3 a writable file in a folder the user may not write is written in place",
                        [&](TempDir& d) {
                            // The reverse of the row before: the folder belongs to root and is
                            // closed to nobody, who can neither create a temporary file there nor
                            // rename one. Opening the existing file and rewriting it is the way
                            // left.
                            chmod(d.path().c_str(), 0755);
                            write_file(d / "mine.y4m", old);
                            chown((d / "mine.y4m").c_str(), kNobody, kNobody);
                            chmod((d / "mine.y4m").c_str(), 0640);
                        },
                        {"flip", "testsrc:8x8:2", "@/mine.y4m", "--vertical", "-q"},
                        child_runs(as_nobody),
                        0,
                        "",
                        [&](TempDir& d) {
                            EXPECT_TRUE(read_file(d / "mine.y4m") == flipped);
                            EXPECT_EQ(stat_of(d / "mine.y4m").st_mode & 07777, 0640u);
                            EXPECT_EQ(d.list(), Names{"mine.y4m"});
                        }});
    }
    // A separate list, because the rows between the first one and this one exist just for root.
    // Appending it later keeps the rules in numeric order whether or not those rows were added.
    const std::vector<Row> more = {
        {"4 a failed pattern run leaves the pictures of an earlier run as they were",
         [&](TempDir& d) {
             ASSERT_EQ(
                 run_vframe({"flip", "testsrc:8x8:3", d / "f%03d.png", "--vertical", "-q"}).status,
                 0);
             // Five frames, the last one's header damaged: four pictures are made
             // before it fails.
             std::string y4m = "YUV4MPEG2 W8 H8\n";
             // The frames are filled with 16, 56, 96, 136 and 176, so no two pictures are alike.
             // The marker of the fifth reads FRAMX. By then the run has pictures for the three
             // existing names and for f004.png, which did not exist before.
             for (int i = 0; i < 5; ++i)
                 y4m += (i < 4 ? "FRAME\n" : "FRAMX\n") + std::string(96, char(16 + i * 40));
             write_file(d / "in.y4m", y4m);
             for (const char* n : {"f001.png", "f002.png", "f003.png"})
                 write_file(d / (std::string(n) + ".before"), read_file(d / n));
         },
         {"flip", "@/in.y4m", "@/f%03d.png", "--horizontal", "-q"},
         {},
         1,
         "vframe: @/in.y4m: frame 5: expected a FRAME header, found 'FRAMX'\n",
         [&](TempDir& d) {
             // The exact list also shows that f004.png is absent: a picture finished before the
             // failure must not appear, even where it would have overwritten nothing.
             EXPECT_EQ(d.list(),
                       (Names{"f001.png", "f001.png.before", "f002.png", "f002.png.before",
                              "f003.png", "f003.png.before", "in.y4m"}));
             for (const char* n : {"f001.png", "f002.png", "f003.png"})
                 EXPECT_EQ(read_file(d / n), read_file(d / (std::string(n) + ".before"))) << n;
         }},
        {"4 a symlinked picture updates the file it leads to, made when missing",
         [&](TempDir& d) {
             ASSERT_EQ(mkdir((d / "real").c_str(), 0755), 0);
             write_file(d / "real/one.png", old);
             ASSERT_EQ(symlink("real/one.png", (d / "f001.png").c_str()), 0);
             ASSERT_EQ(symlink("real/two.png", (d / "f002.png").c_str()), 0);  // dangling
         },
         {"flip", "testsrc:8x8:2", "@/f%03d.png", "--vertical", "-q"},
         {},
         0,
         "",
         [&](TempDir& d) {
             EXPECT_TRUE(is_symlink(d / "f001.png"));
             EXPECT_TRUE(is_symlink(d / "f002.png"));
             EXPECT_EQ(d.list("real"), (Names{"one.png", "two.png"}));
             // Bytes 1 to 3 of a PNG file spell "PNG", after a first byte that is not text. The
             // old text has "arl" at that place, so an untouched one.png fails here.
             for (const char* n : {"real/one.png", "real/two.png"})
                 EXPECT_EQ(read_file(d / n).substr(1, 3), "PNG") << n;
         }},
        {"5 a missing output folder is an error and nothing is created",
         nullptr,
         {"flip", "testsrc:8x8:2", "@/no/such/out.y4m", "--vertical", "-q"},
         {},
         1,
         "vframe: cannot write @/no/such/out.y4m: No such file or directory\n",
         [&](TempDir& d) { EXPECT_TRUE(d.list().empty()); }},
        {"6 SIGXFSZ is ignored: the write fails with a message",
         nullptr,
         {"flip", "testsrc:64x48:4", "@/big.y4m", "--vertical", "-q"},
         child_runs([] {
             // A 64x48 frame takes 4608 bytes and its marker 6, so two frames come to 9228 and the
             // third crosses 10000. By default the kernel would then kill the process with
             // SIGXFSZ; with the signal ignored the write fails with EFBIG instead. The limit
             // survives exec.
             const rlimit small{10000, 10000};
             setrlimit(RLIMIT_FSIZE, &small);
         }),
         1,
         "vframe: cannot write @/big.y4m: File too large\n",
         [&](TempDir& d) { EXPECT_TRUE(d.list().empty()); }},
        {"6 a signal ignored at the start stays ignored",
         nullptr,
         {"flip", "-", "@/out.y4m", "--vertical", "-q"},
         through_pipes(
             false, [] { signal(SIGHUP, SIG_IGN); },
             [&](pid_t pid, int to_child, int) {
                 write_all(to_child, header_and_frame);
                 wait_for_temporary(*current);  // the tool runs, its handlers in place
                 kill(pid, SIGHUP);
                 // Gives a handler that was wrongly installed time to end the run. If the rest of
                 // the stream followed at once, the tool might finish before the signal took
                 // effect and the row would prove nothing.
                 std::this_thread::sleep_for(std::chrono::milliseconds(50));
                 write_all(to_child, flipped.substr(header_and_frame.size()));
             }),
         0,
         "",
         [&](TempDir& d) { EXPECT_EQ(d.list(), Names{"out.y4m"}); }},
        {"7 a field wider than 9 is refused: it would give every frame one name",
         nullptr,
         {"flip", "testsrc:8x8:2", "@/f%64d.png", "--vertical"},
         {},
         2,
         "vframe: output pattern '@/f%64d.png': only %d, %Nd or %0Nd (N from 1 to 9) may number "
         "the frames\n",
         [&](TempDir& d) { EXPECT_TRUE(d.list().empty()); }},
        {"7 %% is a percent sign in a single picture's name",
         nullptr,
         {"flip", "testsrc:8x8:2", "@/100%%.png", "--vertical", "-q"},
         {},
         0,
         "",
         [&](TempDir& d) { EXPECT_EQ(d.list(), Names{"100%.png"}); }},
        {"7 a name at the system's limit works",
         nullptr,
         {"flip", "testsrc:8x8:2", "@/" + long_name, "--vertical", "-q"},
         {},
         0,
         "",
         [&](TempDir& d) { EXPECT_EQ(d.list(), Names{long_name}); }},
        {"8 OUT the same file as IN is replaced whole at the end",
         [&](TempDir& d) { write_file(d / "in.y4m", flipped); },
         {"flip", "@/in.y4m", "@/in.y4m", "--vertical", "-q"},
         {},
         0,
         "",
         [&](TempDir& d) {
             EXPECT_TRUE(read_file(d / "in.y4m") == unflipped);
             EXPECT_EQ(d.list(), Names{"in.y4m"});
         }},
        {"8 standard output appending to the input is refused",
         [&](TempDir& d) { write_file(d / "in.y4m", flipped); },
         {"flip", "-", "-", "--vertical", "-q"},
         {},  // filled in below: it needs the row's folder
         1,
         "vframe: cannot write standard output: it is the input file itself, which would grow "
         "without end; name another output\n",
         [&](TempDir& d) {
             EXPECT_TRUE(read_file(d / "in.y4m") == flipped);
             EXPECT_EQ(d.list(), Names{"in.y4m"});
         }},
        {"9 info into a full device is an error",
         nullptr,
         {"info", "testsrc:8x8:2"},
         child_runs([] {
             // On Linux every write to /dev/full fails with ENOSPC, which stands in for a full
             // disk without filling one.
             const int full = open("/dev/full", O_WRONLY);
             dup2(full, 1);
         }),
         1,
         "vframe: cannot write standard output: No space left on device\n",
         nullptr},
        {"9 help into a closed standard output is an error",
         nullptr,
         {"--help"},
         child_runs([] { close(1); }),
         1,
         "vframe: cannot write standard output: it is closed\n",
         nullptr},
        {"9 non-blocking standard input and output are waited on",
         nullptr,
         {"flip", "-", "-", "--vertical", "-q"},
         through_pipes(
             true,
             [] {
                 // The flag belongs to the open file description, so it survives exec. Reading the
                 // flags first keeps the others. The two ends of a pipe are separate descriptions,
                 // so the test's own ends stay blocking and write_all and read_all can be used on
                 // them.
                 fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
                 fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
             },
             nullptr),  // filled in below
         0,
         "",
         nullptr},
    };
    rows.insert(rows.end(), more.begin(), more.end());

    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir d;
        // Has to happen before the tool runs, as a row's meanwhile callback may follow this
        // pointer.
        current = &d;
        const std::string name = row.name;
        if (row.situation) row.situation(d);
        std::vector<std::string> args;
        for (const auto& a : row.args) args.push_back(replace_all(a, "@", d.path()));
        // A copy, so that the settings which depend on this row's folder can be filled in without
        // changing the table.
        RunOptions how = row.how;
        std::string fifo_got, stdout_got;
        // The FIFO's reader, open for the whole run: the tool's open for writing
        // finds it, and the stream (far less than a pipe holds) waits in the
        // pipe until the run has ended and it is read.
        int fifo_held = -1;
        // O_NONBLOCK lets this open return at once although nobody writes yet. A blocking open
        // would wait for a writer that starts further down in this same thread, and the test would
        // hang.
        if (name.rfind("2 a FIFO", 0) == 0)
            fifo_held = open((d / "pipe.y4m").c_str(), O_RDONLY | O_NONBLOCK);
        // The log's path is known just now, so the redirection is set here and not in the table.
        // The file is opened in the child, which leaves the test's own standard output alone.
        if (name.rfind("2 /dev/stdout writes", 0) == 0)
            how.in_child = [path = d / "log.y4m"] {
                dup2(open(path.c_str(), O_WRONLY | O_APPEND), 1);
            };
        int master = -1;
        if (name.rfind("2 a direct output that is a terminal", 0) == 0) {
            int slave = -1;
            ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
            // The child inherits both ends of the pseudo-terminal and makes the slave its standard
            // output, which is what the tool must recognise as a terminal.
            how.in_child = [slave] { dup2(slave, 1); };
            // The test's copy of the slave may be closed once the child exists. Closing it before
            // the run would leave the child without a descriptor to duplicate.
            how.meanwhile = [slave](pid_t, int, int) { close(slave); };
        }
        // The same situation as "< in.y4m >> in.y4m" in a shell. The two opens give separate file
        // positions on one file, so each frame written would become further input and the end
        // would never be reached.
        if (name.rfind("8 standard output appending", 0) == 0)
            how.in_child = [path = d / "in.y4m"] {
                dup2(open(path.c_str(), O_RDONLY), 0);
                dup2(open(path.c_str(), O_WRONLY | O_APPEND), 1);
            };
        if (name.rfind("9 non-blocking", 0) == 0)
            how.meanwhile = [&](pid_t, int to_child, int from_child) {
                // A slow writer and a reader that starts late: both ends run dry
                // or fill up while the tool works.
                std::thread reader([&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    stdout_got = read_all(from_child);
                });
                // The 243 bytes go out as six pieces of 40 and one of 3, with a pause after each.
                // In the pauses the tool finds its input empty but not ended and must wait, not
                // take that for an error or the end.
                for (std::size_t at = 0; at < flipped.size(); at += 40) {
                    write_all(to_child, flipped.substr(at, 40));
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                // Has to come before the join. The tool works until its input ends, and the reader
                // returns when the tool's output ends, so with this pipe still open both would
                // wait for ever.
                close(to_child);
                reader.join();
            };
        const RunResult r = run_vframe(args, how);
        // Kept open until here: a terminal whose master side is gone counts as hung up, which is
        // not the situation the row is about.
        if (master >= 0) close(master);
        if (fifo_held >= 0) {
            fifo_got = read_all(fifo_held);  // no writer is left: the data, then the end
            close(fifo_held);
        }
        EXPECT_EQ(r.status, row.status);
        // The whole text is compared, so an extra warning fails the row as surely as a missing
        // message.
        EXPECT_EQ(r.err, replace_all(row.message, "@", d.path()));
        if (row.afterwards) row.afterwards(d);
        if (name.rfind("2 a FIFO", 0) == 0) {
            EXPECT_TRUE(fifo_got == flipped);
        }
        if (name.rfind("9 non-blocking", 0) == 0) {
            // The input was the flipped stream, so flipping it once more must give unflipped, with
            // no byte lost or doubled at the pauses.
            EXPECT_TRUE(stdout_got == unflipped);
        }
    }
}

// Every ending signal removes the temporary file (or a pattern run's folder)
// and ends the run with 128 + n; the earlier output stays as it was.
TEST_F(FileSafety, SignalsLeaveEveryFileAsItWas) {
    const std::string old = "earlier good output\n";
    // Nine signals with two kinds of output make 18 runs. A single file and a numbered pattern
    // keep their unfinished output differently, as a file and as a folder, so each signal has to
    // clean up both.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGPIPE})
        for (const char* out : {"out.y4m", "f%03d.png"}) {
            SCOPED_TRACE(std::string(strsignal(sig)) + " " + out);
            TempDir d;
            write_file(d / "out.y4m", old);
            // The pattern's first picture would get this very name. Both old files are present in
            // every run, so each run also shows that the output it was not given stays untouched.
            write_file(d / "f001.png", old);
            RunOptions how;
            how.stdin_is_pipe = true;
            // Records that the signal was sent while a temporary entry existed. Without this check
            // a tool that had not yet created anything would leave a clean folder and pass.
            bool saw_temporary = false;
            how.meanwhile = [&](pid_t pid, int to_child, int) {
                // One frame in, and the stream held open: the tool waits for more
                // with its temporary output in place.
                write_all(to_child, header_and_frame);
                saw_temporary = wait_for_temporary(d);
                kill(pid, sig);
            };
            const RunResult r = run_vframe({"flip", "-", d / out, "--vertical", "-q"}, how);
            EXPECT_TRUE(saw_temporary);
            // For example, SIGINT is 2 on Linux and gives 130, and SIGTERM is 15 and gives 143.
            EXPECT_EQ(r.status, 128 + sig);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(d.list(), (Names{"f001.png", "out.y4m"}));
            EXPECT_EQ(read_file(d / "out.y4m"), old);
            EXPECT_EQ(read_file(d / "f001.png"), old);
        }
}

// A file system in memory (tmpfs, ramfs) mounted on a folder, unmounted on
// every path; mounted() is false where mounting is not permitted.
class MountedFileSystem {
public:
    MountedFileSystem(const std::string& at, const char* type, const std::string& options)
        : at_(at) {
        // These file systems have no device behind them, so the source argument is a mere label
        // and the type's name serves for it. A refused mount leaves mounted_ false, and the
        // destructor then unmounts nothing.
        mounted_ = mount(type, at.c_str(), type, MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~MountedFileSystem() {
        // MNT_DETACH takes the mount out of the folder tree at once even if something still uses
        // it, where a plain unmount would fail as busy.
        if (mounted_) umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    std::string at_;
    bool mounted_ = false;
};

// Fills the file system of path until no byte more fits.
void fill_up(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string block(4096, 'f');
    // A write may be cut short when space runs out; the loop then tries again and ends when a
    // write stores nothing. The file has to stay in place, because deleting it would give the room
    // back.
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);
}

// A full disk fails the run with a message naming the file and the cause, and
// leaves every file as it was (no file more, none less). The frames (64x48,
// 4614 bytes each with their marker) need more room than there is.
TEST(FileSafetyFullDisk, FailsNamingTheFileAndLeavesEveryFileAsItWas) {
    if (getuid() != 0) GTEST_SKIP() << "skipped: mounting a small tmpfs needs root";
    const auto as_nobody = [] {
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
    };
    // Its 40000 bytes take ten pages of 4096. The 16 frames of the first two rows need 16 * 4614 =
    // 73824 bytes and a header, which is more than a 64k file system holds at all. With 128k, old
    // file and frames fit side by side, but too little is left for the old file to grow to the new
    // length.
    const std::string old(40000, 'o');
    struct FullRow {
        const char* name;
        const char* size;  // of the tmpfs, whose root only root may write
        std::function<void(TempDir&)> situation;
        std::vector<std::string> args;
        // True runs the tool without root's rights. As the root folder of the mount is closed to
        // others, the output can then be rewritten in place but not replaced.
        bool nobody;
        std::string message;
    };
    const std::vector<FullRow> rows = {
        {"written in place (the user may write OUT, not its folder): space is reserved first",
         "64k",
         [&](TempDir& d) {
             write_file(d / "out.y4m", old);
             ASSERT_EQ(chown((d / "out.y4m").c_str(), kNobody, kNobody), 0);
         },
         {"flip", "testsrc:64x48:16", "@/out.y4m", "--vertical", "-q"},
         true,
         "vframe: cannot write @/out.y4m: No space left on device\n"},
        {"a file of several names: the frames fit beside it, the new contents do not",
         "128k",
         [&](TempDir& d) {
             write_file(d / "out.y4m", old);
             ASSERT_EQ(link((d / "out.y4m").c_str(), (d / "other.y4m").c_str()), 0);
         },
         {"flip", "testsrc:64x48:16", "@/out.y4m", "--vertical", "-q"},
         false,
         "vframe: cannot write @/out.y4m: No space left on device\n"},
        {"PNG pictures of noise, which do not compress",
         "64k",
         [&](TempDir& d) {
             const FrameSize s{64, 64};
             write_file(d / "in.y4m",
                        y4m_stream("YUV4MPEG2 W64 H64\n", random_i420(s, 1, 7), frame_bytes(s)));
             // Comes after the input is written, since it takes whatever room remains. The first
             // picture then finds none, and the file it leaves behind is part of the list compared
             // afterwards.
             fill_up(d / "full");
         },
         {"flip", "@/in.y4m", "@/f%03d.png", "--vertical", "-q"},
         false,
         "vframe: cannot write @/f001.png: No space left on device\n"},
    };
    for (const FullRow& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir d;
        // Declared after the folder and therefore destroyed before it: the mount is gone by the
        // time TempDir cleans up its directory.
        const MountedFileSystem fs(d.path(), "tmpfs",
                                   std::string("size=") + row.size + ",mode=0755");
        if (!fs.mounted()) GTEST_SKIP() << "skipped: mounting a small tmpfs is not permitted here";
        // Must follow the mount, which would hide files made in the folder earlier.
        row.situation(d);
        // Taken after the situation and just before the run, so names and contents describe what
        // the tool found. before holds the contents in the same order as names, which lets the
        // last loop compare them by index.
        const Names names = d.list();
        std::vector<std::string> before;
        for (const auto& name : names) before.push_back(read_file(d / name));
        std::vector<std::string> args;
        for (const auto& a : row.args) args.push_back(replace_all(a, "@", d.path()));
        RunOptions how;
        if (row.nobody) how.in_child = as_nobody;
        const RunResult r = run_vframe(args, how);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, replace_all(row.message, "@", d.path()));
        EXPECT_EQ(d.list(), names);
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_TRUE(read_file(d / names[i]) == before[i]) << names[i];
    }
}

// ramfs reserves no space ahead: a file rewritten in place there gets the
// bytes beyond its old end first, and one with holes is refused.
TEST_F(FileSafety, InPlaceWithoutReservationsRewritesOrRefuses) {
    if (getuid() != 0) GTEST_SKIP() << "skipped: mounting a ramfs needs root";
    // The output to be written is 243 bytes long. The first row starts from 5 bytes and has to
    // gain room, the second starts from 5000 and has to lose the excess, and the third is a 1 MiB
    // file with no data stored.
    struct InPlaceRow {
        const char* name;
        std::string old;
        bool hole;  // old is all one hole, made by truncate()
        int status;
        std::string message;
    };
    const std::vector<InPlaceRow> rows = {
        {"a shorter file grows", "short", false, 0, ""},
        {"a longer file is cut to size", std::string(5000, 'o'), false, 0, ""},
        {"a file with a hole is refused", std::string(1 << 20, '\0'), true, 1,
         "vframe: cannot write @/out.y4m: it takes less room than its length, and its file "
         "system cannot reserve the rest for rewriting it in place\n"},
    };
    for (const InPlaceRow& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir d;
        const MountedFileSystem fs(d.path(), "ramfs", "mode=0755");
        if (!fs.mounted()) GTEST_SKIP() << "skipped: mounting a ramfs is not permitted here";
        // Not read before the run: reading a hole in ramfs fills it.
        write_file(d / "out.y4m", row.hole ? "" : row.old);
        if (row.hole) {
            // Extending an empty file this way sets its length without storing data. It reads as
            // zero bytes, which is why old holds zeros for this row.
            ASSERT_EQ(truncate((d / "out.y4m").c_str(), row.old.size()), 0);
        }
        // The file belongs to nobody while the mounted folder stays root's with mode 0755, which
        // rules out a replacement by rename and leads the tool to rewriting in place.
        ASSERT_EQ(chown((d / "out.y4m").c_str(), kNobody, kNobody), 0);
        RunOptions how;
        how.in_child = [] {
            if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
        };
        const RunResult r =
            run_vframe({"flip", "testsrc:8x8:2", d / "out.y4m", "--vertical", "-q"}, how);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.err, replace_all(row.message, "@", d.path()));
        // After a refusal the file must still read as the full 1 MiB of zeros, so the refusal has
        // to come before anything is written or cut off.
        EXPECT_TRUE(read_file(d / "out.y4m") == (row.status == 0 ? flipped : row.old));
        EXPECT_EQ(d.list(), Names{"out.y4m"});
    }
}

}  // namespace
