/* tarnel_show_message: shows its command-line arguments, one per line, in a
 * plain X11 window with an "OK" and a "Copy to clipboard" button.
 *
 * Copying needs no toolkit: a detached child process takes the CLIPBOARD and
 * PRIMARY selections and serves the text until another client takes one of
 * them, so the text can still be pasted after the window has closed. */

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#define MARGIN 20        /* window edge to text and button row */
#define LINE_GAP 6       /* extra pixels between text lines */
#define BUTTON_PAD 48    /* horizontal padding around a button label */
#define BUTTON_EXTRA 16  /* button height above the font's line height */
#define BUTTON_GAP 20    /* between the two buttons */

static const char ok_label[] = "OK";
static const char copy_label[] = "Copy to clipboard";
static const char copied_label[] = "Copied";

typedef struct _rect {
    int x, y, width, height;
} t_rect;

typedef struct _msgwin {
    Display *display;
    int screen;
    Window window;
    GC gc;
    XFontStruct *font;
    Atom wm_delete;
    int line_height;
    char **lines;
    int line_count;
    t_rect ok;
    t_rect copy;
    int copied;
} t_msgwin;

/* ------------------------- clipboard child ----------------------------- */

/* A requestor that vanished before its answer would otherwise raise BadWindow
 * and Xlib's default handler would end the service for every other client;
 * protocol errors are therefore ignored here (a lost connection still ends
 * the process through the I/O error handler). */
static int selection_ignore_error(Display *display, XErrorEvent *error)
{
    (void)display;
    (void)error;
    return 0;
}

static void selection_answer(Display *display, const XSelectionRequestEvent *req,
    const char *text, int length, Atom utf8, Atom targets, Atom timestamp)
{
    /* Clients that still pass no property expect the target's name to be
     * used instead; writing to property None would only raise an error. */
    Atom property = req->property != None ? req->property : req->target;
    XSelectionEvent notify;

    if (req->target == targets)
    {
        Atom list[4];
        list[0] = targets;
        list[1] = timestamp;
        list[2] = XA_STRING;
        list[3] = utf8;
        XChangeProperty(display, req->requestor, property, XA_ATOM, 32,
            PropModeReplace, (const unsigned char *)list, 4);
    }
    else if (req->target == XA_STRING || req->target == utf8)
    {
        XChangeProperty(display, req->requestor, property, req->target, 8,
            PropModeReplace, (const unsigned char *)text, length);
    }
    else if (req->target == timestamp)
    {
        long when = (long)req->time;
        XChangeProperty(display, req->requestor, property, XA_INTEGER, 32,
            PropModeReplace, (const unsigned char *)&when, 1);
    }
    else
        property = None;

    memset(&notify, 0, sizeof(notify));
    notify.type = SelectionNotify;
    notify.display = display;
    notify.requestor = req->requestor;
    notify.selection = req->selection;
    notify.target = req->target;
    notify.property = property;
    notify.time = req->time;
    XSendEvent(display, req->requestor, False, NoEventMask, (XEvent *)&notify);
    XFlush(display);
}

/* Owns CLIPBOARD and PRIMARY and answers requests for the text until another
 * client takes a selection. Returns the process's exit status. */
static int selection_serve(const char *text, int length)
{
    Display *display = XOpenDisplay(NULL);
    XSetWindowAttributes attributes;
    Window window;
    Atom clipboard, utf8, targets, timestamp;
    XEvent event;

    if (!display)
        return 1;
    XSetErrorHandler(selection_ignore_error);

    /* an input-only window off screen that no window manager will manage */
    memset(&attributes, 0, sizeof(attributes));
    attributes.override_redirect = True;
    window = XCreateWindow(display, DefaultRootWindow(display), -100, -100, 1, 1,
        0, 0, InputOnly, CopyFromParent, CWOverrideRedirect, &attributes);

    clipboard = XInternAtom(display, "CLIPBOARD", False);
    utf8 = XInternAtom(display, "UTF8_STRING", False);
    targets = XInternAtom(display, "TARGETS", False);
    timestamp = XInternAtom(display, "TIMESTAMP", False);

    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    XSetSelectionOwner(display, XA_PRIMARY, window, CurrentTime);
    if (XGetSelectionOwner(display, clipboard) != window &&
        XGetSelectionOwner(display, XA_PRIMARY) != window)
    {
        XCloseDisplay(display);
        return 1;
    }

    for (;;)
    {
        XNextEvent(display, &event);
        if (event.type == SelectionClear)
        {
            XCloseDisplay(display);
            return 0;
        }
        if (event.type == SelectionRequest)
            selection_answer(display, &event.xselectionrequest, text, length,
                utf8, targets, timestamp);
    }
}

/* ----------------------------- window ---------------------------------- */

static int msgwin_text_width(const t_msgwin *x, const char *s)
{
    return XTextWidth(x->font, s, (int)strlen(s));
}

static int msgwin_inside(const t_rect *r, int px, int py)
{
    return px >= r->x && px < r->x + r->width && py >= r->y && py < r->y + r->height;
}

static void msgwin_label(t_msgwin *x, const t_rect *r, const char *label)
{
    int width = msgwin_text_width(x, label);
    XDrawString(x->display, x->window, x->gc, r->x + (r->width - width) / 2,
        r->y + (r->height - x->line_height) / 2 + x->font->ascent,
        label, (int)strlen(label));
}

/* Draws in the screen's black and white pixels only. The window is laid out
 * once at start; a resized window keeps that layout and is simply redrawn
 * on exposure, like after a copy. */
static void msgwin_draw(t_msgwin *x)
{
    Display *display = x->display;
    int pitch = x->line_height + LINE_GAP;
    int i;

    XClearWindow(display, x->window);
    XSetForeground(display, x->gc, BlackPixel(display, x->screen));
    for (i = 0; i < x->line_count; i++)
    {
        int length = (int)strlen(x->lines[i]);
        if (length > 0)
            XDrawString(display, x->window, x->gc, MARGIN,
                x->font->ascent + MARGIN + i * pitch, x->lines[i], length);
    }
    XFillRectangle(display, x->window, x->gc, x->ok.x, x->ok.y,
        (unsigned)x->ok.width, (unsigned)x->ok.height);
    XFillRectangle(display, x->window, x->gc, x->copy.x, x->copy.y,
        (unsigned)x->copy.width, (unsigned)x->copy.height);
    XSetForeground(display, x->gc, WhitePixel(display, x->screen));
    msgwin_label(x, &x->ok, ok_label);
    msgwin_label(x, &x->copy, x->copied ? copied_label : copy_label);
    XFlush(display);
}

/* Starts the clipboard child once; later calls do nothing. */
static void msgwin_copy(t_msgwin *x)
{
    size_t total = 0;
    char *text, *p;
    pid_t pid;
    int i;

    if (x->copied)
        return;
    for (i = 0; i < x->line_count; i++)
        total += strlen(x->lines[i]) + 1;
    text = (char *)malloc(total);
    if (!text)
        return;
    /* lines joined by newlines; the last newline becomes the terminator */
    for (p = text, i = 0; i < x->line_count; i++)
    {
        size_t length = strlen(x->lines[i]);
        memcpy(p, x->lines[i], length);
        p += length;
        *p++ = '\n';
    }
    text[total - 1] = '\0';

    pid = fork();
    if (pid == 0)
    {
        int fd, status;
        close(ConnectionNumber(x->display));
        fd = open("/dev/null", O_RDWR);
        if (fd >= 0)
        {
            dup2(fd, 0);
            dup2(fd, 1);
            dup2(fd, 2);
            if (fd > 2)
                close(fd);
        }
        setsid();
        status = selection_serve(text, (int)(total - 1));
        free(text);
        exit(status);
    }
    free(text);
    if (pid > 0)
    {
        x->copied = 1;
        msgwin_draw(x);
    }
}

/* Measures the lines and places the buttons; gives the window size. */
static void msgwin_layout(t_msgwin *x, int *window_width, int *window_height)
{
    int pitch = x->line_height + LINE_GAP;
    int widest = 0, button_width, button_row, content, i;

    for (i = 0; i < x->line_count; i++)
    {
        int width = msgwin_text_width(x, x->lines[i]);
        if (width > widest)
            widest = width;
    }
    /* both buttons as wide as the widest label, so that neither changes size
     * when the copy button's label does */
    button_width = msgwin_text_width(x, ok_label) + BUTTON_PAD;
    i = msgwin_text_width(x, copy_label) + BUTTON_PAD;
    if (i > button_width)
        button_width = i;
    i = msgwin_text_width(x, copied_label) + BUTTON_PAD;
    if (i > button_width)
        button_width = i;

    button_row = 2 * button_width + BUTTON_GAP;
    content = widest > button_row ? widest : button_row;
    *window_width = content + 2 * MARGIN;

    x->ok.width = x->copy.width = button_width;
    x->ok.height = x->copy.height = x->line_height + BUTTON_EXTRA;
    x->ok.y = x->copy.y = x->line_count * pitch + 2 * MARGIN;
    x->ok.x = (*window_width - button_row) / 2;
    x->copy.x = x->ok.x + button_width + BUTTON_GAP;
    *window_height = x->ok.y + x->ok.height + MARGIN;
}

int main(int argc, char **argv)
{
    static const char *const fonts[] = { "10x20", "fixed", "9x15" };
    t_msgwin win;
    t_msgwin *x = &win;
    int width, height, i, running;
    XEvent event;

    if (argc < 2)
    {
        fputs("Usage: tarnel_show_message <line> [line]...\n", stderr);
        return 1;
    }
    memset(x, 0, sizeof(*x));
    x->lines = argv + 1;
    x->line_count = argc - 1;

    x->display = XOpenDisplay(NULL);
    if (!x->display)
    {
        /* still let the user see the message */
        for (i = 0; i < x->line_count; i++)
            fprintf(stderr, "%s\n", x->lines[i]);
        return 1;
    }
    x->screen = DefaultScreen(x->display);

    for (i = 0; i < 3 && !x->font; i++)
        x->font = XLoadQueryFont(x->display, fonts[i]);
    if (!x->font)
    {
        fputs("Unable to load a font.\n", stderr);
        XCloseDisplay(x->display);
        return 1;
    }
    x->line_height = x->font->ascent + x->font->descent;

    msgwin_layout(x, &width, &height);

    x->window = XCreateSimpleWindow(x->display, RootWindow(x->display, x->screen),
        (DisplayWidth(x->display, x->screen) - width) / 2,
        (DisplayHeight(x->display, x->screen) - height) / 2,
        (unsigned)width, (unsigned)height, 1,
        BlackPixel(x->display, x->screen), WhitePixel(x->display, x->screen));
    XStoreName(x->display, x->window, "Tarnel");
    x->wm_delete = XInternAtom(x->display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(x->display, x->window, &x->wm_delete, 1);
    x->gc = XCreateGC(x->display, x->window, 0, NULL);
    /* text is measured with the loaded font, so it is drawn with it too */
    XSetFont(x->display, x->gc, x->font->fid);
    XSelectInput(x->display, x->window, KeyPressMask | ButtonPressMask | ExposureMask);
    XMapWindow(x->display, x->window);

    running = 1;
    while (running)
    {
        XNextEvent(x->display, &event);
        switch (event.type)
        {
        case Expose:
            if (event.xexpose.count == 0)
                msgwin_draw(x);
            break;
        case KeyPress:
        {
            KeySym key = XLookupKeysym(&event.xkey, 0);
            if (key == XK_Return || key == XK_Escape)
                running = 0;
            else if ((event.xkey.state & ControlMask) && (key == XK_c || key == XK_C))
                msgwin_copy(x);
            break;
        }
        case ButtonPress:
            if (msgwin_inside(&x->ok, event.xbutton.x, event.xbutton.y))
                running = 0;
            else if (msgwin_inside(&x->copy, event.xbutton.x, event.xbutton.y))
                msgwin_copy(x);
            break;
        case ClientMessage:
            if ((Atom)event.xclient.data.l[0] == x->wm_delete)
                running = 0;
            break;
        default:
            break;
        }
    }

    XFreeGC(x->display, x->gc);
    XFreeFont(x->display, x->font);
    XCloseDisplay(x->display);
    return 0;
}
