// A GTK 3 window with the kinds of text fields Vesk writes into, driven line by line on standard
// input so that tests can prepare a field, give it the keyboard focus and read what arrived.
// Texts travel hex-encoded (UTF-8), positions count characters (code points).
//
//   set NAME HEX | select NAME START END | caret NAME POS | focus NAME | get NAME | position NAME
//   focused | drop HEX | quit
//
// "focus" focuses the field inside the window; the test gives the window the input focus.
// "drop" makes the window swallow every key press that types the character HEX (none when
// empty), as a desktop that drops a key it was asked to press leaves the field.
// Runs on X11 when there is a display, else on Wayland ("ready 1" then: no X id).
//
// Fields: entry, search (with a placeholder), secret (password), view (multi-line text view).
// Replies, one line each: "ready XID" at start, "ok", "value HEX", "position POS",
// "focused NAME|-", "error ...".
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static GtkWidget* window;
static gunichar dropped;
static GtkWidget* fields[4];
static const char* names[4] = {"entry", "search", "secret", "view"};

static GtkWidget* field(const char* name) {
    for (int i = 0; i < 4; ++i)
        if (name && strcmp(name, names[i]) == 0)
            return fields[i];
    return NULL;
}

static void reply(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    putchar('\n');
    fflush(stdout);
}

static char* fromHex(const char* hex) {
    size_t n = strlen(hex) / 2;
    char* out = g_malloc(n + 1);
    for (size_t i = 0; i < n; ++i) {
        unsigned byte = 0;
        sscanf(hex + 2 * i, "%2x", &byte);
        out[i] = (char)byte;
    }
    out[n] = 0;
    return out;
}

static void replyHex(const char* prefix, const char* text) {
    GString* line = g_string_new(prefix);
    for (const unsigned char* p = (const unsigned char*)text; *p; ++p)
        g_string_append_printf(line, "%02x", *p);
    reply("%s", line->str);
    g_string_free(line, TRUE);
}

static GtkTextBuffer* bufferOf(GtkWidget* widget) {
    return GTK_IS_TEXT_VIEW(widget) ? gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget)) : NULL;
}

static void selectRange(GtkWidget* widget, int start, int end) {
    GtkTextBuffer* buffer = bufferOf(widget);
    if (!buffer) {
        gtk_editable_select_region(GTK_EDITABLE(widget), start, end);
        return;
    }
    GtkTextIter a, b;
    gtk_text_buffer_get_iter_at_offset(buffer, &a, start);
    gtk_text_buffer_get_iter_at_offset(buffer, &b, end);
    // select_range puts the insertion mark (the caret) at its first iterator.
    gtk_text_buffer_select_range(buffer, &b, &a);
}

static void run(char** words, int count) {
    const char* command = words[0];
    GtkWidget* target = count > 1 ? field(words[1]) : NULL;
    if (strcmp(command, "quit") == 0) {
        reply("ok");
        gtk_main_quit();
    } else if (strcmp(command, "focused") == 0) {
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
        const char* name = "-";
        for (int i = 0; i < 4; ++i)
            if (focus == fields[i] && gtk_window_is_active(GTK_WINDOW(window)))
                name = names[i];
        reply("focused %s", name);
    } else if (strcmp(command, "drop") == 0) {
        char* text = fromHex(count == 2 ? words[1] : "");
        dropped = text[0] ? g_utf8_get_char(text) : 0;
        g_free(text);
        reply("ok");
    } else if (!target) {
        reply("error unknown field");
    } else if (strcmp(command, "set") == 0 && count <= 3) {
        char* text = fromHex(count == 3 ? words[2] : "");
        if (bufferOf(target))
            gtk_text_buffer_set_text(bufferOf(target), text, -1);
        else
            gtk_entry_set_text(GTK_ENTRY(target), text);
        g_free(text);
        reply("ok");
    } else if (strcmp(command, "select") == 0 && count == 4) {
        selectRange(target, atoi(words[2]), atoi(words[3]));
        reply("ok");
    } else if (strcmp(command, "caret") == 0 && count == 3) {
        selectRange(target, atoi(words[2]), atoi(words[2]));
        reply("ok");
    } else if (strcmp(command, "get") == 0) {
        GtkTextBuffer* buffer = bufferOf(target);
        if (buffer) {
            GtkTextIter a, b;
            gtk_text_buffer_get_bounds(buffer, &a, &b);
            char* text = gtk_text_buffer_get_text(buffer, &a, &b, TRUE);
            replyHex("value ", text);
            g_free(text);
        } else {
            replyHex("value ", gtk_entry_get_text(GTK_ENTRY(target)));
        }
    } else if (strcmp(command, "position") == 0) {
        GtkTextBuffer* buffer = bufferOf(target);
        int position = 0;
        if (buffer) {
            GtkTextIter caret;
            gtk_text_buffer_get_iter_at_mark(buffer, &caret, gtk_text_buffer_get_insert(buffer));
            position = gtk_text_iter_get_offset(&caret);
        } else {
            position = gtk_editable_get_position(GTK_EDITABLE(target));
        }
        reply("position %d", position);
    } else if (strcmp(command, "focus") == 0) {
        // Focusing the field keeps any selection a test has just made.
        gboolean select = FALSE;
        GtkSettings* settings = gtk_widget_get_settings(target);
        g_object_get(settings, "gtk-entry-select-on-focus", &select, NULL);
        g_object_set(settings, "gtk-entry-select-on-focus", FALSE, NULL);
        gtk_widget_grab_focus(target);
        reply("ok");
    } else {
        reply("error bad command");
    }
}

static gboolean onKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer data) {
    (void)widget;
    (void)data;
    return dropped && gdk_keyval_to_unicode(event->keyval) == dropped;
}

static gboolean onInput(GIOChannel* channel, GIOCondition condition, gpointer data) {
    (void)condition;
    (void)data;
    gchar* line = NULL;
    gsize length = 0;
    GIOStatus status = g_io_channel_read_line(channel, &line, &length, NULL, NULL);
    if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
        gtk_main_quit();
        return FALSE;
    }
    if (line) {
        g_strstrip(line);
        gchar** words = g_strsplit(line, " ", 8);
        int count = (int)g_strv_length(words);
        if (count > 0 && words[0][0])
            run(words, count);
        g_strfreev(words);
        g_free(line);
    }
    return TRUE;
}

int main(int argc, char** argv) {
    gdk_set_allowed_backends("x11,wayland");
    gtk_init(&argc, &argv);
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "GTK text target");
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    fields[0] = gtk_entry_new();
    fields[1] = gtk_entry_new();
    gtk_entry_set_placeholder_text(GTK_ENTRY(fields[1]), "Search…");
    fields[2] = gtk_entry_new();
    gtk_entry_set_visibility(GTK_ENTRY(fields[2]), FALSE);
    fields[3] = gtk_text_view_new();
    gtk_widget_set_size_request(fields[3], 380, 150);
    for (int i = 0; i < 4; ++i) {
        gtk_widget_set_name(fields[i], names[i]);
        gtk_box_pack_start(GTK_BOX(box), fields[i], FALSE, FALSE, 0);
    }
    gtk_container_add(GTK_CONTAINER(window), box);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    g_signal_connect(window, "key-press-event", G_CALLBACK(onKeyPress), NULL);
    gtk_widget_show_all(window);

    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, G_IO_IN | G_IO_HUP | G_IO_ERR, onInput, NULL);
    GdkWindow* shown = gtk_widget_get_window(window);
    reply("ready %lu", GDK_IS_X11_WINDOW(shown) ? (unsigned long)GDK_WINDOW_XID(shown) : 1UL);
    gtk_main();
    return 0;
}
