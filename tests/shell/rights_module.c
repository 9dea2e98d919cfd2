/* Loaded into cabdisplay as a toolkit module (GTK_MODULES, or the
 * gtk-modules setting of a resource file) by the tests of the display's
 * rights. As soon as it is loaded it notes its name and what its process
 * holds (the status lines of user and capabilities) at the end of the file
 * CABTEST_MODULE_RECORD: "module <name>", the lines, "end". Built twice,
 * named by CABTEST_MODULE_NAME. Run as a program, it notes itself the same
 * way, with the kernel's secure-execution mark ("AT_SECURE 1"): the tests'
 * proof that a program started as they start the display holds the
 * capability. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/auxv.h>

static void Note(const char* name, int secure)
{
    const char* path = getenv("CABTEST_MODULE_RECORD");
    FILE* record = path ? fopen(path, "a") : NULL;
    FILE* status = fopen("/proc/self/status", "r");
    char line[512];
    if (!record) {
        if (status) fclose(status);
        return;
    }
    fprintf(record, "module %s\n", name);
    while (status && fgets(line, sizeof line, status))
        if (strncmp(line, "Uid:", 4) == 0 || strncmp(line, "Cap", 3) == 0) fputs(line, record);
    if (secure >= 0) fprintf(record, "AT_SECURE %d\n", secure);
    fputs("end\n", record);
    if (status) fclose(status);
    fclose(record);
}

#ifndef CABTEST_PROBE
__attribute__((constructor)) static void Loaded(void)
{
    Note(CABTEST_MODULE_NAME, -1);
}

/* The toolkit calls this once the module is in. */
void gtk_module_init(int* argc, char*** argv)
{
    (void)argc;
    (void)argv;
}
#else
int main(void)
{
    Note(CABTEST_MODULE_NAME, getauxval(AT_SECURE) ? 1 : 0);
    return 0;
}
#endif
