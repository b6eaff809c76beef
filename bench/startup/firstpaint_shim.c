/* Preloaded into a GTK 2 program to time its first paint without touching the
   program: once gtk_init has run, every event goes through our handler; after
   the first expose, an idle of low priority waits until the redraws and
   resizes that it set off are done, flushes the drawing to the X server and
   ends the process, leaving the two times (CLOCK_MONOTONIC, nanoseconds) and
   the main thread's CPU time from exec (nanoseconds) in the file named by
   CARRELUNE_FIRSTPAINT_OUT:
     <first expose handled> <window settled after it> <main-thread CPU then>
   Without that variable the shim does nothing. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static long long first_expose_ns = -1;

static long long now_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static gboolean settled(gpointer data) {
  (void)data;
  gdk_flush(); /* a round trip: the server has drawn everything asked so far */
  const long long settled_ns = now_ns();
  struct timespec cpu;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
  const long long cpu_ns = (long long)cpu.tv_sec * 1000000000LL + cpu.tv_nsec;
  const char* out = getenv("CARRELUNE_FIRSTPAINT_OUT");
  char line[96];
  const int n = snprintf(line, sizeof line, "%lld %lld %lld\n", first_expose_ns, settled_ns, cpu_ns);
  /* Written whole before the process ends; a failure shows as a missing file. */
  const int fd = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int ok = fd >= 0 && write(fd, line, (size_t)n) == n;
  if (fd >= 0) close(fd);
  _exit(ok ? 0 : 3);
}

static void on_event(GdkEvent* event, gpointer data) {
  (void)data;
  gtk_main_do_event(event);
  if (event->type == GDK_EXPOSE && first_expose_ns < 0) {
    first_expose_ns = now_ns();
    g_idle_add_full(G_PRIORITY_LOW, settled, NULL, NULL);
  }
}

static void watch(void) {
  static int done;
  if (done || !getenv("CARRELUNE_FIRSTPAINT_OUT")) return;
  done = 1;
  gdk_event_handler_set(on_event, NULL, NULL);
}

void gtk_init(int* argc, char*** argv) {
  void (*real)(int*, char***) = (void (*)(int*, char***))dlsym(RTLD_NEXT, "gtk_init");
  real(argc, argv);
  watch();
}

gboolean gtk_init_check(int* argc, char*** argv) {
  gboolean (*real)(int*, char***) = (gboolean(*)(int*, char***))dlsym(RTLD_NEXT, "gtk_init_check");
  const gboolean ok = real(argc, argv);
  if (ok) watch();
  return ok;
}
