/* The least a process costs: built static, it starts without the dynamic loader. */
int main(void) { return 0; }
