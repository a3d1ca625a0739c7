{
 "app": "Liquefaction",
 "version": 2
}