/* The yardstick for one silent run: read the settings file once, parse it into sections and
   keys, and decide for each task what Morvalen's scan decides - its DateType present and
   legal, not "none", and its reminder date reached - for the same sections: those whose
   names fit the 2000-byte list that the scan walks. Dates are read in the form the
   benchmark writes them (2026-05-13 or 2026-05-13 17:20). Built static, it pays no dynamic
   loader, no locale and no C++ runtime.

   usage: parse_once FILE      prints the number of due tasks */
#include <ctype.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

struct text { const char *p; size_t n; };
struct section { struct text name, date_type, date_remind; int has_type, has_remind; };

static int blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == 26; }

static struct text trim(const char *b, const char *e) {
  while (b < e && blank(*b)) ++b;
  while (e > b && blank(e[-1])) --e;
  struct text t = {b, (size_t)(e - b)};
  return t;
}

static int same(struct text t, const char *word) {
  size_t n = strlen(word);
  return t.n == n && strncasecmp(t.p, word, n) == 0;
}

static struct text unquote(struct text t) {
  if (t.n >= 2 && (t.p[0] == '"' || t.p[0] == '\'') && t.p[t.n - 1] == t.p[0]) {
    t.p++;
    t.n -= 2;
  }
  return t;
}

static int number(const char **p, const char *e, int digits, int *out) {
  int v = 0, k = 0;
  while (k < digits && *p < e && **p >= '0' && **p <= '9') v = v * 10 + (*(*p)++ - '0'), ++k;
  *out = v;
  return k == digits;
}

/* Minutes since 1 January of year 0 (proleptic), enough to compare two local times. */
static long long minutes(int y, int m, int d, int h, int mi) {
  static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  long long days = 365LL * y + y / 4 - y / 100 + y / 400 + before[m - 1] + d;
  if (m <= 2 && (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0))) days--;
  return (days * 24 + h) * 60 + mi;
}

static int read_date(struct text t, long long *at) {
  const char *p = t.p, *e = t.p + t.n;
  int y, m, d, h = 0, mi = 0;
  if (!number(&p, e, 4, &y) || p >= e || *p++ != '-' || !number(&p, e, 2, &m) || p >= e ||
      *p++ != '-' || !number(&p, e, 2, &d) || m < 1 || m > 12)
    return 0;
  if (p < e) {
    while (p < e && *p == ' ') ++p;
    if (!number(&p, e, 2, &h) || p >= e || *p++ != ':' || !number(&p, e, 2, &mi)) return 0;
  }
  *at = minutes(y, m, d, h, mi);
  return p == e;
}

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  int fd = open(argv[1], O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return 0;
  char *buf = malloc((size_t)st.st_size + 1);
  size_t len = 0;
  for (ssize_t n; (n = read(fd, buf + len, (size_t)st.st_size + 1 - len)) > 0;) len += (size_t)n;
  close(fd);

  size_t cap = 64, count = 0;
  struct section *sections = malloc(cap * sizeof *sections);
  const char *p = buf, *end = buf + len;
  while (p < end) {
    const char *lf = memchr(p, '\n', (size_t)(end - p));
    const char *eol = lf ? lf : end;
    const char *cr = memchr(p, '\r', (size_t)(eol - p));
    if (cr) eol = cr;
    struct text line = trim(p, eol);
    p = eol < end ? eol + 1 : end;
    if (eol < end && *eol == '\r' && p < end && *p == '\n') ++p;
    if (line.n == 0 || line.p[0] == ';') continue;
    if (line.p[0] == '[') {
      const char *close = line.p + line.n;
      while (close > line.p + 1 && close[-1] != ']') --close;
      if (close > line.p + 1) {
        if (count == cap) sections = realloc(sections, (cap *= 2) * sizeof *sections);
        memset(&sections[count], 0, sizeof sections[count]);
        sections[count++].name = trim(line.p + 1, close - 1);
        continue;
      }
    }
    if (count == 0) continue;
    const char *eq = memchr(line.p, '=', line.n);
    if (!eq) continue;
    struct text key = trim(line.p, eq), value = unquote(trim(eq + 1, line.p + line.n));
    struct section *s = &sections[count - 1];
    if (!s->has_type && same(key, "DateType")) s->date_type = value, s->has_type = 1;
    else if (!s->has_remind && same(key, "DateRemind")) s->date_remind = value, s->has_remind = 1;
  }

  time_t t = time(NULL);
  struct tm now;
  localtime_r(&t, &now);
  const long long now_min =
      minutes(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min);
  size_t used = 0;
  int due = 0, illegal = 0;
  for (size_t i = 0; i < count; ++i) {
    struct section *s = &sections[i];
    used += s->name.n + 1;
    if (used + 1 >= 2000) break; /* the name list is cut here: the walk stops */
    if (s->name.n == 6 && strncmp(s->name.p, "COMMON", 6) == 0) continue;
    if (!s->has_type || s->date_type.n == 0) continue;           /* reported: missing */
    static const char legal[] = " hour day week month once none ";
    char word[160];
    if (s->date_type.n + 3 > sizeof word) continue;
    word[0] = ' ';
    memcpy(word + 1, s->date_type.p, s->date_type.n);
    word[s->date_type.n + 1] = ' ';
    word[s->date_type.n + 2] = 0;
    if (!strstr(legal, word)) ++illegal; /* reported, but the task still counts */
    if (s->date_type.n == 4 && memcmp(s->date_type.p, "none", 4) == 0) continue;
    long long at = 0;
    if (s->has_remind && s->date_remind.n && read_date(s->date_remind, &at) && now_min < at)
      continue;
    ++due;
  }
  printf("%d due, %d illegal\n", due, illegal);
  return 0;
}
