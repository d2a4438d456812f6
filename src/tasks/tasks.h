// morvalen-tasks: the view of the chores. Shows the tasks of the settings file Morvalen
// reads, when each is due and what is wrong with the file, as a text table or as JSON;
// never writes the settings file.
#pragma once

namespace tasks {

// The whole program: options, then the table. Returns the exit status.
int Main();

}  // namespace tasks
