{
 "app": "Liquefaction",
 "version": 2,
 "cases": []
}