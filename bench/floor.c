/* The floor for one word: a static C program that writes five bytes to
 * standard error and exits. Nothing a real command does can start faster. */
#include <unistd.h>

int main(void) {
  /* Checked: _FORTIFY_SOURCE marks write's result as one to use. */
  return write(STDERR_FILENO, "kaz42", 5) == 5 ? 0 : 1;
}
