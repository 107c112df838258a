// Program entry of the game shell.
int main()
{
    return 0;
}
