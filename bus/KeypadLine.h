// The cab keypad's serial line: one byte per key.
#ifndef CABDISPLAY_BUS_KEYPADLINE_H
#define CABDISPLAY_BUS_KEYPADLINE_H

#include <string>
#include <termios.h>

extern int fd;                    // descriptor of the open keypad line; -1 while it is lost
extern struct termios newtio;     // line settings applied by Cmain
extern unsigned char bufkey[255]; // receive buffer of the poll's key read
// The pending key: the first key byte received and not yet handed on; 0 = none.
// The key bytes received after it wait behind it, in order.
extern unsigned char KeySelected;

// Key bytes that can wait in the display, KeySelected included; the bytes
// behind them wait in the line until there is room.
const int keypad_queue_size = 16;
// A line that was lost is opened again this often (monotonic milliseconds,
// on a clock that tests may replace).
const long keypad_reopen_ms = 2000;
extern long long (*keypad_clock_ms)();

// The keypad line's device file: $CABDISPLAY_KEYPAD when set and not empty,
// else "/dev/ttyS1".
const char* KeypadLinePath();

// The line saying what to mend when the keypad line at `path` cannot be
// opened for the cause `error` (errno): the path, what it names or why it
// is refused, and the mend.
std::string KeypadLineMend(const char* path, int error);

// Opens and configures the keypad line ("/dev/ttyS1", or $CABDISPLAY_KEYPAD),
// brings up the MVB interface device and configures the bus ports. Returns 0;
// a line that cannot be opened ends the program with status 255, after the
// line with its mend (KeypadLineMend) and the error line naming the path,
// before the bus device is touched. A terminal is opened for the display
// alone (TIOCEXCL) until the display ends or loses it.
// The line is opened without blocking, so no read ever waits. A terminal gets
// the line settings (4800 baud, 8N1, RTS/CTS, raw; a line naming the path
// when they are refused); anything else is read as it is, after a line
// saying so.
int Cmain();

// The poll's key read: without waiting, as many bytes as the queue has room
// for (255 at most), each key byte (0 is none) queued behind KeySelected. A
// line whose other side has closed, or that fails, is closed with a line
// saying so and opened again every keypad_reopen_ms, with a line once it is
// back.
void ReadKeypadLine();

// Closes the keypad line at the program's end, for others to open again (a
// terminal opened for the display alone stays so while any other program
// keeps it open, however the display ended, unless it is closed here).
void CloseKeypadLine();

// Hands on the pending key: returns KeySelected (0 when none) and moves the
// next waiting byte into it.
unsigned char TakeKeySelected();
// Forgets every pending key.
void DropPendingKeys();

#endif
